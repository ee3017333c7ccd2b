/*
 * Checks how configuration text becomes a list of entries and what is refused. Text goes through
 * ConfigDocument::parse() with a doctype policy, then entries() picks the IDs elements and
 * required() or optional() reads their attributes; tables of cases cover layouts, malformed text
 * and the start-up address. The doctype fixture writes real files that the parser must leave
 * alone, so content that leaks in from them shows up by its marker.
 */
#include "adsdk/config_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/base/tests/test_support.h"

namespace adsdk {
namespace {

ConfigDocument parseAd(const std::string& text) { return ConfigDocument::parse(text, DoctypePolicy::Accept); }

// The "n" attribute of every entry, in order.
std::vector<std::string> entryNames(const ConfigDocument& document) {
  std::vector<std::string> names;
  // required() throws on an entry without "n", so an IDs element in these tables that counts as an
  // entry needs that attribute.
  for (const ConfigEntry& entry : document.entries()) names.push_back(entry.required("n"));
  return names;
}

struct EntriesCase {
  // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores.
  const char* name;
  const char* xml;
  std::vector<std::string> entries;
};

class ConfigDocumentEntriesTest : public ::testing::TestWithParam<EntriesCase> {};

TEST_P(ConfigDocumentEntriesTest, EntriesAreTheRootsDirectIdsChildrenInNoNamespace) {
  EXPECT_EQ(entryNames(parseAd(GetParam().xml)), GetParam().entries);
}

// In the first case the root's children are IDs 1, other, a text, IDs 2 and ids; the nested IDs is
// a level too deep and ids differs in case, so 1 and 2 remain. A namespace takes an element out,
// and xmlns='' brings it back.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConfigDocumentEntriesTest,
    ::testing::Values(
        EntriesCase{
            "InDocumentOrderOthersIgnored",
            "<cfg><IDs n='1'/><other n='x'/>text<IDs n='2'><IDs n='nested'/></IDs><ids n='case'/></cfg>",
            {"1", "2"}},
        EntriesCase{"AnyRootName", "<Whatever><IDs n='1'/></Whatever>", {"1"}},
        EntriesCase{"RootNamedIdsIsNoEntry", "<IDs n='root'><x/></IDs>", {}},
        EntriesCase{"DefaultNamespaceOnRoot", "<cfg xmlns='urn:ads'><IDs n='1'/></cfg>", {}},
        EntriesCase{"DefaultNamespaceOnEntry", "<cfg><IDs xmlns='urn:ads' n='1'/><IDs n='2'/></cfg>", {"2"}},
        EntriesCase{"NamespaceUndeclared", "<cfg xmlns='urn:ads'><IDs xmlns='' n='1'/></cfg>", {"1"}},
        EntriesCase{"PrefixedNamespaceLeavesEntries",
                    "<p:cfg xmlns:p='urn:ads'><IDs n='1'/><p:IDs n='2'/></p:cfg>",
                    {"1"}},
        EntriesCase{"DeclarationAndComments",
                    "<?xml version='1.0' encoding='utf-8'?>\n<!-- c --><cfg><IDs n='1'/></cfg>\n",
                    {"1"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigDocumentTest, AttributeValuesAreAsTheParserDeliversThem) {
  const ConfigDocument document =
      parseAd("<cfg><IDs v='  a&#x41;&amp;&lt;&quot;&apos;&#9;b\tc\nd\r\ne  ' empty=''/></cfg>");
  const ConfigEntry entry = document.entries().at(0);
  // References resolved; literal whitespace normalised to spaces, a tab by reference kept; nothing trimmed.
  EXPECT_EQ(entry.required("v"), "  aA&<\"'\tb c d e  ");
  // An attribute that is present but empty differs from an absent one, which gives nullopt.
  EXPECT_EQ(entry.optional("empty"), std::optional<std::string>(""));
  EXPECT_EQ(entry.optional("V"), std::nullopt);  // case matters
}

TEST(ConfigDocumentTest, MissingRequiredAttributeNamesIt) {
  const ConfigDocument document = parseAd("<cfg><IDs a='1'/></cfg>");
  // Caught by hand because the attribute name inside the exception is under test, which
  // EXPECT_THROW would not show.
  try {
    document.entries().at(0).required("xmlURL");
    FAIL() << "no error";
  } catch (const MissingAttributeError& e) {
    EXPECT_EQ(e.attribute(), "xmlURL");
  }
}

struct MalformedCase {
  const char* name;
  // A std::string with an explicit length, so that NulInside keeps what follows its zero byte: 6 +
  // 1 + 6 = 13 bytes, where a C string would end after the first 6 and be well-formed.
  std::string text;
};

class ConfigDocumentMalformedTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(ConfigDocumentMalformedTest, IsRefusedWithASyntaxError) {
  // For the two doctype cases this is the telling check: Accept allows a declaration, but not
  // after the root and not twice.
  EXPECT_THROW(parseAd(GetParam().text), XmlSyntaxError);
  EXPECT_THROW(ConfigDocument::parse(GetParam().text, DoctypePolicy::Reject), XmlSyntaxError);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigDocumentMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"Blank", " \n\t"},
        MalformedCase{"NotXml", "AdmobBanner=abcde"}, MalformedCase{"Unclosed", "<cfg><IDs a='1'>"},
        MalformedCase{"Truncated", "<cfg><IDs a='1"}, MalformedCase{"Mismatched", "<cfg></IDs>"},
        MalformedCase{"UnquotedValue", "<cfg><IDs a=1/></cfg>"},
        MalformedCase{"TwoRoots", "<cfg><IDs a='1'/></cfg><cfg/>"},
        MalformedCase{"TextBeforeRoot", "oops<cfg/>"}, MalformedCase{"TextAfterRoot", "<cfg/>oops"},
        MalformedCase{"DuplicateAttribute", "<cfg><IDs a='1' a='2'/></cfg>"},
        MalformedCase{"NulInside", std::string("<cfg/>\0<cfg/>", 13)},
        MalformedCase{"DeclarationLate", "<cfg/><?xml version='1.0'?>"},
        MalformedCase{"DoctypeAfterRoot", "<cfg/><!DOCTYPE cfg>"},
        MalformedCase{"TwoDoctypes", "<!DOCTYPE cfg><!DOCTYPE cfg><cfg/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A document type declaration whose external subset and external entities name
// files that exist: none of them may be read. If the subset were read, its default
// attribute would appear on the entry; if the entities were, their text would.
class ConfigDocumentDoctypeTest : public ::testing::Test {
 protected:
  // Member tmp already exists when this body runs, and the three files are on disk before the
  // document that names them is built.
  ConfigDocumentDoctypeTest() {
    write("secret.txt", kSecret);
    write("subset.dtd", "<!ATTLIST IDs fromSubset CDATA \"" + std::string(kSecret) + "\">");
    write("param.ent", "<!ENTITY fromParam \"" + std::string(kSecret) + "\">");
    doctypeXml = "<!DOCTYPE cfg SYSTEM \"" + url("subset.dtd") +
                 "\" [\n"
                 "  <!ENTITY secret SYSTEM \"" +
                 url("secret.txt") +
                 "\">\n"
                 "  <!ENTITY % param SYSTEM \"" +
                 url("param.ent") +
                 "\">\n"
                 "  %param;\n"
                 "]>\n"
                 "<cfg><IDs n='1' a='&secret;' b='&fromParam;'>&secret;</IDs></cfg>";
  }

  // The temporary stream closes at the end of the statement, so the file is complete before a
  // parser could open it.
  void write(const std::string& name, const std::string& text) { std::ofstream(tmp / name) << text; }
  std::string url(const std::string& name) const { return "file://" + (tmp / name).string(); }

  // An unusual text, so finding it in a value means that a file was read.
  static constexpr const char* kSecret = "EXTERNAL-CONTENT-7f3a";
  engine::test::TempFolder tmp;
  std::string doctypeXml;
};

TEST_F(ConfigDocumentDoctypeTest, AdConfigurationAcceptsItAndReadsNothingExternal) {
  const ConfigDocument document = parseAd(doctypeXml);
  const std::vector<ConfigEntry> entries = document.entries();
  ASSERT_EQ(entries.size(), 1u);
  const ConfigEntry& entry = entries[0];
  EXPECT_EQ(entry.optional("fromSubset"), std::nullopt);
  // Entity references are not expanded at all; they stay as written.
  EXPECT_EQ(entry.required("a"), "&secret;");
  EXPECT_EQ(entry.required("b"), "&fromParam;");
  EXPECT_STREQ(entry.node().child_value(), "&secret;");
  // Looks through the values of all attributes, so the marker is caught even under a name the
  // checks above do not expect.
  for (const pugi::xml_attribute a : entry.node().attributes())
    EXPECT_EQ(std::string(a.value()).find(kSecret), std::string::npos) << a.name();
}

TEST_F(ConfigDocumentDoctypeTest, StartupDocumentRefusesIt) {
  EXPECT_THROW(ConfigDocument::parse(doctypeXml, DoctypePolicy::Reject), XmlSyntaxError);
  // Even a bare declaration with no subset and no entities is refused; the XML declaration below
  // is no doctype and passes.
  EXPECT_THROW(ConfigDocument::parse("<!DOCTYPE cfg><cfg><IDs xmlURL='u'/></cfg>", DoctypePolicy::Reject),
               XmlSyntaxError);
  EXPECT_NO_THROW(
      ConfigDocument::parse("<?xml version='1.0'?><cfg><IDs xmlURL='u'/></cfg>", DoctypePolicy::Reject));
}

TEST(ConfigDocumentTest, SyntaxErrorDoesNotQuoteTheText) {
  try {
    // The text ends inside the tag, so parsing fails right after the value that the message must
    // not repeat.
    parseAd("<cfg><IDs key='hidden-value-91'");
    FAIL() << "no error";
  } catch (const XmlSyntaxError& e) {
    EXPECT_EQ(std::string(e.what()).find("hidden-value-91"), std::string::npos) << e.what();
  }
}

struct StartupUrlCase {
  const char* name;
  const char* xml;
  std::string expected;  // xmlURL afterwards; it starts as "before"
  bool throws;
};

class StartupUrlTest : public ::testing::TestWithParam<StartupUrlCase> {};

TEST_P(StartupUrlTest, EachEntryOverwritesTheAddress) {
  const ConfigDocument document = ConfigDocument::parse(GetParam().xml, DoctypePolicy::Reject);
  std::string xmlURL = "before";
  if (GetParam().throws) {
    EXPECT_THROW(readStartupXmlUrl(document, xmlURL), MissingAttributeError);
  } else {
    readStartupXmlUrl(document, xmlURL);
  }
  // Checked in the throwing case too: the address keeps what the entries before the failing one
  // wrote.
  EXPECT_EQ(xmlURL, GetParam().expected);
}

// In the last case the first entry sets its address, the second has no xmlURL and throws, and the
// third is never reached, so "c" does not appear.
INSTANTIATE_TEST_SUITE_P(
    Documents, StartupUrlTest,
    ::testing::Values(
        StartupUrlCase{"LastEntryWins",
                       "<s><IDs xmlURL='http://a/' AdmobBanner='x'/><IDs xmlURL='http://b/'/></s>",
                       "http://b/", false},
        StartupUrlCase{"NoEntriesLeavesIt", "<s><other xmlURL='http://a/'/></s>", "before", false},
        StartupUrlCase{"EntryWithoutItStopsAfterEarlierOnes",
                       "<s><IDs xmlURL='http://a/'/><IDs/><IDs xmlURL='c'/></s>", "http://a/", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adsdk
