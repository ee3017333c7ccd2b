// The layout shared by the ad configuration document and the start-up document:
// plain XML whose root (any name) has direct children named "IDs" in no
// namespace, the entries; every value sits in an attribute of an entry.
//
//   ConfigDocument doc = ConfigDocument::parse(text, DoctypePolicy::Accept);
//   for (const ConfigEntry& entry : doc.entries()) {
//     std::string banner = entry.required("AdmobBanner");            // throws when missing
//     std::optional<std::string> flurry = entry.optional("FlurryID");
//   }
//
// Parsing never reads anything outside the text: a document type declaration
// is at most accepted and skipped, its external subset and external entities
// are never fetched, and no entity declared in it is expanded (a reference to
// one stays in the value as written). The five predefined entities and
// character references are resolved, and attribute values get XML's
// whitespace normalisation (tab, line feed, carriage return become spaces).
// Nothing is trimmed and case matters.
//
// On top of pugixml's own checks, text is refused as not well-formed when it
// holds a NUL character, text or CDATA outside the root element, no root or
// more than one root element, an XML declaration other than at the start, a
// document type declaration after the root or twice, or an element with the
// same attribute twice (which value would count would be a guess).
#pragma once

#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace adsdk {

// Any failure of reading a document; the callers decide whether to swallow it.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text is not well-formed XML, or it has a document type declaration where none is allowed.
class XmlSyntaxError : public DocumentError {
 public:
  using DocumentError::DocumentError;
};

// An entry lacks an attribute it must carry.
class MissingAttributeError : public DocumentError {
 public:
  explicit MissingAttributeError(std::string attribute);
  const std::string& attribute() const { return attribute_; }

 private:
  std::string attribute_;
};

enum class DoctypePolicy {
  Accept,  // ad configuration document: a declaration is skipped
  Reject,  // start-up document: a declaration makes the parse fail
};

// One "IDs" element of a document; valid while its document lives.
class ConfigEntry {
 public:
  explicit ConfigEntry(pugi::xml_node node) : node_(node) {}

  // The attribute's value; throws MissingAttributeError when the entry lacks it.
  std::string required(const char* name) const;
  // The attribute's value, or nothing when the entry lacks it (an empty value is present).
  std::optional<std::string> optional(const char* name) const;

  pugi::xml_node node() const { return node_; }

 private:
  pugi::xml_node node_;
};

class ConfigDocument {
 public:
  // Throws XmlSyntaxError, whose message gives pugixml's description and the
  // byte offset, never the text itself.
  static ConfigDocument parse(std::string_view text, DoctypePolicy doctype);

  pugi::xml_node root() const;
  // The root's direct children named "IDs" in no namespace, in document order.
  // An "IDs" element under a default namespace declaration (xmlns="...") is in
  // that namespace and is not an entry.
  std::vector<ConfigEntry> entries() const;

 private:
  explicit ConfigDocument(std::unique_ptr<pugi::xml_document> document) : document_(std::move(document)) {}

  std::unique_ptr<pugi::xml_document> document_;
};

// Reads the start-up document's configuration address: for each entry in
// document order `xmlURL` takes its "xmlURL" attribute, so the last entry
// wins and a document without entries leaves it as it was. An entry without
// the attribute throws MissingAttributeError, the earlier entries' value kept.
void readStartupXmlUrl(const ConfigDocument& document, std::string& xmlURL);

}  // namespace adsdk
