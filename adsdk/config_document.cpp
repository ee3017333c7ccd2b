#include "adsdk/config_document.h"

#include <set>

namespace adsdk {
namespace {

// Entity expansion and external reads are not pugixml features at all; these
// options only decide which nodes are kept so that the checks below can see
// them. parse_fragment keeps top-level text, which a document must not have.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_doctype | pugi::parse_declaration | pugi::parse_fragment;

[[noreturn]] void fail(const std::string& what) {
  throw XmlSyntaxError("XML document is not well-formed: " + what);
}

// The namespace of an unprefixed element name: the nearest xmlns attribute on
// the element or above it; empty (or none) means no namespace.
bool inNoNamespace(pugi::xml_node element) {
  for (pugi::xml_node n = element; n && n.type() == pugi::node_element; n = n.parent()) {
    if (const pugi::xml_attribute ns = n.attribute("xmlns")) return ns.value()[0] == '\0';
  }
  return true;
}

void checkAttributesUnique(pugi::xml_node root) {
  std::set<std::string_view> names;
  // Iterative walk: a deeply nested document must not exhaust the stack.
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element) {
      names.clear();
      for (const pugi::xml_attribute a : n.attributes()) {
        if (!names.insert(a.name()).second)
          fail(std::string("attribute \"") + a.name() + "\" appears twice on element <" + n.name() + ">");
      }
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    if (!n || n == root) break;
    n = n.next_sibling();
  }
}

void checkTopLevel(const pugi::xml_document& document, DoctypePolicy doctype) {
  int elements = 0;
  int doctypes = 0;
  bool first = true;
  for (const pugi::xml_node n : document.children()) {
    switch (n.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_declaration:
        if (!first) fail("the XML declaration is not at the start");
        break;
      case pugi::node_doctype:
        if (doctype == DoctypePolicy::Reject)
          throw XmlSyntaxError("a document type declaration is not allowed in this document");
        if (elements > 0) fail("the document type declaration follows the root element");
        if (++doctypes > 1) fail("more than one document type declaration");
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        fail("text outside the root element");
      default:  // comments and processing instructions may stand anywhere at the top
        break;
    }
    first = false;
  }
  if (elements == 0) fail("no root element");
  if (elements > 1) fail("more than one root element");
}

}  // namespace

MissingAttributeError::MissingAttributeError(std::string attribute)
    : DocumentError("entry lacks the required attribute \"" + attribute + "\""),
      attribute_(std::move(attribute)) {}

std::string ConfigEntry::required(const char* name) const {
  const pugi::xml_attribute a = node_.attribute(name);
  if (!a) throw MissingAttributeError(name);
  return a.value();
}

std::optional<std::string> ConfigEntry::optional(const char* name) const {
  const pugi::xml_attribute a = node_.attribute(name);
  if (!a) return std::nullopt;
  return std::string(a.value());
}

ConfigDocument ConfigDocument::parse(std::string_view text, DoctypePolicy doctype) {
  // pugixml would read a NUL as the end of the text and accept what came before.
  if (text.find('\0') != std::string_view::npos) fail("it contains a NUL character");
  if (text.empty()) fail("no root element");
  auto document = std::make_unique<pugi::xml_document>();
  const pugi::xml_parse_result result =
      document->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!result) fail(std::string(result.description()) + " at byte " + std::to_string(result.offset));
  checkTopLevel(*document, doctype);
  checkAttributesUnique(document->document_element());
  return ConfigDocument(std::move(document));
}

pugi::xml_node ConfigDocument::root() const { return document_->document_element(); }

std::vector<ConfigEntry> ConfigDocument::entries() const {
  std::vector<ConfigEntry> out;
  for (const pugi::xml_node child : root().children("IDs")) {
    if (inNoNamespace(child)) out.emplace_back(child);
  }
  return out;
}

void readStartupXmlUrl(const ConfigDocument& document, std::string& xmlURL) {
  for (const ConfigEntry& entry : document.entries()) xmlURL = entry.required("xmlURL");
}

}  // namespace adsdk
