// Reply dictionaries from the server's reply shapes.
#include "AppFixture.h"
#include "TalvoXMLReader.h"

#include "Foundation/SDKSettings.h"

using namespace talvopapers;

namespace {

// Values as short text: {key=value, ...} in key order, [a, b] for arrays.
std::string describe(const NSValue& v) {
    // Works by recursion: a dictionary is tried first, then an array, and what is neither is given
    // as its string value. The opening bracket is already in s, so a size above 1 means that an
    // entry has been written and a comma is due. An empty dictionary gives {}.
    if (const NSDictionary* d = v.dictionaryValue()) {
        std::string s = "{";
        for (const auto& kv : *d) s += (s.size() > 1 ? ", " : "") + kv.first + "=" + describe(kv.second);
        return s + "}";
    }
    if (const NSArray* a = v.arrayValue()) {
        std::string s = "[";
        for (const NSValue& e : *a) s += (s.size() > 1 ? ", " : "") + describe(e);
        return s + "]";
    }
    return v.stringValue();
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : "|") + e;
    return s;
}

// An absent result becomes "nothing", which keeps it apart from a dictionary that is there but
// holds no items, such as {itemsArray=[]}.
std::string items(const std::string& data) {
    auto r = TalvoXMLReader::getWallpaperItemsFromXMLData(data);
    return r ? describe(NSValue(*r)) : "nothing";
}

// Opens the elements around an item list, so a case writes only the list itself. kListEnd closes
// them in reverse order; the two have to match, or the cases would test a document that does not
// parse.
const std::string kList = "<body><iq type='result'><query><method name='get:wallpaper:list'>";
const std::string kListEnd = "</method></query></iq></body>";

TEST(Replies, EachReaderGivesTheValuesOfItsShape) {
    struct Case {
        const char* what;
        std::string actual;
        std::string expected;
    };
    // Each actual value is computed while the table is built, before the first comparison. The
    // domain im.talvo.test gives the sub-domain talvo.test, and one without a dot is its own
    // sub-domain. Empty attributes leave no key: seq='' and the empty zip localpath are missing
    // from item 7. Of its two thumbnails the first one counts, t1.jpg. A tag without attributes
    // keeps its place as {}, so three tags give three entries.
    const Case cases[] = {
        {"sid", TalvoXMLReader::getSidFromXMLData("<body sid='abc' domain='im.a.b'/>").value_or("nothing"), "abc"},
        {"sid absent", TalvoXMLReader::getSidFromXMLData("<body/>").value_or("nothing"), "nothing"},
        {"sid of non-XML", TalvoXMLReader::getSidFromXMLData("sid=abc").value_or("nothing"), "nothing"},
        {"domain", describe(TalvoXMLReader::getDomainFromXMLData("<body sid='s' domain='im.talvo.test'/>")),
         "{domain=im.talvo.test, subDomain=talvo.test}"},
        {"domain without a dot", describe(TalvoXMLReader::getDomainFromXMLData("<body domain='local'/>")),
         "{domain=local, subDomain=local}"},
        {"no domain", describe(TalvoXMLReader::getDomainFromXMLData("<body sid='s'/>")), "{}"},
        {"addresses",
         join(TalvoXMLReader::getURLsFromXMLData(
             "<servers>\n  <address>http://a/x</address>\n  <other>q</other>\n  <address>http://b/&amp;</address>"
             "</servers>")),
         "http://a/x|http://b/&"},
        {"no addresses", join(TalvoXMLReader::getURLsFromXMLData("<servers/>")), ""},
        {"account",
         describe(TalvoXMLReader::getUidAndPasswordFromXMLData(
             "<body><iq><query>\n <a>1001</a>\n <b>pw</b></query></iq></body>")),
         "{passwd=pw, userID=1001}"},
        {"account without password",
         describe(TalvoXMLReader::getUidAndPasswordFromXMLData("<body><iq><query><a>1001</a></query></iq></body>")),
         "{userID=1001}"},
        {"account without anything",
         describe(TalvoXMLReader::getUidAndPasswordFromXMLData("<body><iq><query/></iq></body>")), "{}"},
        {"categories",
         describe(NSValue(TalvoXMLReader::getWallpaperTypesFromXMLData(
             "<body><iq><query><method>\n<tag id='1' name='Stars' color=''/>\n<tag/>\n"
             "<tag id='3' extra='kept'/></method></query></iq></body>"))),
         "[{id=1, name=Stars}, {}, {extra=kept, id=3}]"},
        {"categories of non-XML", describe(NSValue(TalvoXMLReader::getWallpaperTypesFromXMLData("<body>"))), "[]"},
        {"items",
         items(kList +
               "<list time='1400000000000'><item id='7' name='Dawn' seq=''>"
               "<thumbnail localpath='wallpaper/7/t1.jpg'/><thumbnail localpath='wallpaper/7/t2.jpg'/>"
               "<zip localpath=''/></item><item id='8'><thumbnail_horizontal localpath='wallpaper/8/h.jpg'/>"
               "<zip localpath='wallpaper/8/8.zip'/></item></list>" +
               kListEnd),
         "{itemsArray=[{id=7, name=Dawn, thumbLocalpath=wallpaper/7/t1.jpg}, "
         "{hThumbLocalpath=wallpaper/8/h.jpg, id=8, zipLocalpath=wallpaper/8/8.zip}], time=1400000000000}"},
        {"empty list", items(kList + "<list time='5'/>" + kListEnd), "{itemsArray=[], time=5}"},
        {"list without time", items(kList + "<list/>" + kListEnd), "{itemsArray=[]}"},
        {"no list", items(kList + kListEnd), "nothing"},
        {"items of non-XML", items("<<"), "nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Replies, BadRequestIdIsTheStanzasErrorOnly) {
    struct Case {
        const char* reply;
        bool bad;
    };
    // The condition counts in two places, both within the stanza's error: as a child element, as
    // in the first row, or as the value of its type attribute, as in the second.
    const Case cases[] = {
        {"<body><iq type='error'><error type='modify'><bad-request-id/></error></iq></body>", true},
        {"<body><iq type='error'><error type='bad-request-id'/></iq></body>", true},
        // The words inside a description, a name or a text are not the error.
        {"<body><iq><query><method><tag name='bad-request-id'/></method></query></iq></body>", false},
        {"<body><iq><query>bad-request-id</query></iq></body>", false},
        {"bad-request-id", false},
        {"<body><iq type='result'/></body>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TalvoXMLReader::isBadRequestIdReply(c.reply), c.bad) << c.reply;
    EXPECT_TRUE(TalvoXMLReader::isResultReply("<body><iq type='result'/></body>"));
    EXPECT_FALSE(TalvoXMLReader::isResultReply("<body><iq type='error'/></body>"));
    EXPECT_FALSE(TalvoXMLReader::isResultReply("not xml"));
}

TEST(Replies, HostileDocumentsAreRefusedWithoutFetchingOrExpanding) {
    // A document type (external or expanding entities) and an oversized
    // text are refused before anything is read.
    std::string external =
        "<!DOCTYPE body [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><body><iq><query><a>&x;</a><b>p</b></query></iq>"
        "</body>";
    // The b element holds plain text that needs no entity, so an empty dictionary means that the
    // whole document was turned down and not just the value of a.
    EXPECT_TRUE(TalvoXMLReader::getUidAndPasswordFromXMLData(external).empty());
    // Every level repeats the one before ten times: a is 10 characters, b 100, c 1,000 and d
    // 10,000, so a short document would yield one long address.
    std::string laughs = "<!DOCTYPE b [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                         "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>]>"
                         "<servers><address>&d;</address></servers>";
    EXPECT_TRUE(TalvoXMLReader::getURLsFromXMLData(laughs).empty());
    // The value comes first and the key second. With a limit of 64 bytes the document below, 18 +
    // 100 + 20 = 138 bytes, is too long although it is well formed.
    sdk::Settings::shared().setStringForKey("64", "catalogue.xml_max_bytes");
    EXPECT_TRUE(TalvoXMLReader::getURLsFromXMLData("<servers><address>" + std::string(100, 'a') +
                                                   "</address></servers>")
                    .empty());
    // The settings object is shared, so a limit left at 64 bytes would also apply to replies read
    // later. The checks above are EXPECT, not ASSERT, so this line runs even when one of them
    // fails.
    sdk::Settings::shared().removeKey("catalogue.xml_max_bytes");
}

}  // namespace
