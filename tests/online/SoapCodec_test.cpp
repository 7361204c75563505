// The reply reader and the decoders, on envelopes recorded from the
// reference service and on the forms other SOAP 1.1 servers send.

#include "online/SoapReply.h"
#include "online/VnConnectCodec.h"
#include "online/VnConnectErrors.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

QByteArray Envelope(const char *rName) {
  QFile file(QString(VANTOREL_SOURCE_DIR "/tests/online/envelopes/") + rName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(std::string("missing envelope ") + rName);
  return file.readAll();
}

// A reply whose result is rResult, followed in the body by rReferenced
// (independent elements found by id).
QByteArray Wrap(const QByteArray &rResult, const QByteArray &rReferenced = {}) {
  return "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/' "
         "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><e:Body><r:OpResponse "
         "xmlns:r='urn:VnConnect'>" +
         rResult + "</r:OpResponse>" + rReferenced + "</e:Body></e:Envelope>";
}

// A category tree of rLevels levels in which each level's array holds one
// category twice, by reference, whose children are the next level: a few
// bytes a level, twice the categories with every level.
QByteArray DoublingCategories(int rLevels) {
  QByteArray referenced;
  for (int level = 0; level < rLevels; ++level) {
    const QByteArray n = QByteArray::number(level);
    referenced += "<m id='a" + n + "'><item href='#c" + n + "'/><item href='#c" + n +
                  "'/></m><m id='c" + n + "'><name>level " + n + "</name><catid>" + n +
                  "</catid><subCategories href='#a" + QByteArray::number(level + 1) + "'/></m>";
  }
  referenced += "<m id='a" + QByteArray::number(rLevels) + "'/>";
  return Wrap("<return href='#a0'/>", referenced);
}

int CountCategories(const CategoryMapArrayType &rTree) {
  int count = 0;
  for (const CategoryMapType &category : rTree)
    count += 1 + CountCategories(category.subCategories);
  return count;
}

// A music page of rTracks entries that name only their id.
QByteArray IdOnlyTracks(int rTracks) {
  QByteArray results;
  for (int i = 0; i < rTracks; ++i)
    results += "<item><id>" + QByteArray::number(i) + "</id></item>";
  return Wrap("<return><results>" + results + "</results></return>");
}

} // namespace

TEST(SoapCodec, CategoryTreeFromTheServiceWithEmptyChildArrays) {
  const tSoapReplyC reply(Envelope("php-category-list.xml"));
  ASSERT_FALSE(reply.IsFault());
  const CategoryMapArrayType tree = DecodeCategoryMapArray(reply, reply.Result());
  ASSERT_EQ(tree.size(), 2);
  EXPECT_EQ(tree[0].name, "Electronic");
  EXPECT_EQ(tree[0].catid, 1);
  ASSERT_EQ(tree[0].subCategories.size(), 2);
  EXPECT_EQ(tree[0].subCategories[1].name, "Dance");
  EXPECT_EQ(tree[0].subCategories[1].catid, 3);
  // Written "xsd:ur-type[0]" whatever the declared array type.
  EXPECT_TRUE(tree[0].subCategories[0].subCategories.isEmpty());
  EXPECT_EQ(tree[1].name, "Samples");
  EXPECT_TRUE(tree[1].subCategories.isEmpty());
}

TEST(SoapCodec, EmptyPageKeepsTheFullCount) {
  const tSoapReplyC reply(Envelope("php-music-list-empty-page.xml"));
  const ListMusicResultType page = DecodeListMusicResult(reply, reply.Result());
  EXPECT_TRUE(page.results.isEmpty());
  EXPECT_EQ(page.totalResults, 2);
  EXPECT_EQ(page.startIndex, 5);
  EXPECT_TRUE(page.hasLastResult);
}

TEST(SoapCodec, MultiReferencesNilAndUntypedValues) {
  const tSoapReplyC reply(Envelope("multiref-music-list.xml"));
  const ListMusicResultType list = DecodeListMusicResult(reply, reply.Result());
  EXPECT_EQ(list.totalResults, 7);
  EXPECT_EQ(list.endIndex, 2);
  EXPECT_FALSE(list.hasLastResult);
  ASSERT_EQ(list.results.size(), 3);

  const MusicType &first = list.results[0];
  EXPECT_EQ(first.id, 42);
  EXPECT_EQ(first.url, "http://example.org/music/42.zip");
  EXPECT_TRUE(first.previewUrl.isEmpty()); // xsi:nil
  EXPECT_EQ(first.dateAdded, 20061102);
  EXPECT_EQ(first.artist, "Jo & the <Band>");
  EXPECT_EQ(first.songname, QString::fromUtf8("Élan – vital")); // a shared string
  EXPECT_EQ(first.songlength, "3:05");
  EXPECT_EQ(first.description, "Line one\nline two");
  EXPECT_TRUE(first.provider.isEmpty());
  EXPECT_EQ(first.categories, (CategoryArrayType{3, 4}));

  // Fields the server left out keep their defaults; a nil array is empty.
  const MusicType &second = list.results[1];
  EXPECT_EQ(second.id, 43);
  EXPECT_EQ(second.songname, first.songname);
  EXPECT_TRUE(second.url.isEmpty());
  EXPECT_TRUE(second.categories.isEmpty());

  // The third entry refers to the first one's element.
  EXPECT_EQ(list.results[2].id, 42);
  EXPECT_EQ(list.results[2].categories, first.categories);
}

TEST(SoapCodec, DefaultNamespacesAndANilField) {
  const tSoapReplyC reply(Envelope("plain-names-nil-result.xml"));
  const PostVideoResultType result = DecodePostVideoResult(reply, reply.Result());
  EXPECT_EQ(result.vidid, "v-17");
  EXPECT_TRUE(result.url.isEmpty());
}

TEST(SoapCodec, FaultsCarryTheirStringCodeAndDetail) {
  struct tCaseR {
    const char *fFile, *fString, *fCode, *fDetail;
  } cases[] = {
      {"php-fault.xml", "Invalid authentication token - please sign in", "SOAP-ENV:Client", ""},
      {"fault-with-detail.xml", "The video could not be stored", "env:Server", "disk full"},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fFile);
    const tSoapReplyC reply(Envelope(c.fFile));
    EXPECT_TRUE(reply.IsFault());
    try {
      reply.ThrowIfFault();
      ADD_FAILURE() << "no fault thrown";
    } catch (const EVnConnectFault &e) {
      EXPECT_STREQ(e.what(), c.fString);
      EXPECT_EQ(e.fFaultString, c.fString);
      EXPECT_EQ(e.fFaultCode, c.fCode);
      EXPECT_EQ(e.fDetail, c.fDetail);
    }
  }
}

TEST(SoapCodec, ScalarResults) {
  struct tCaseR {
    const char *fResult;
    QString fString;
    std::optional<int> fInt;   // unset: not an integer
    std::optional<bool> fBool; // unset: not a boolean
  } cases[] = {
      {"<return xsi:type='xsd:string'>tok-1</return>", "tok-1", {}, {}},
      {"<return>  12 </return>", "  12 ", 12, {}},
      {"<return xsi:type='xsd:boolean'>true</return>", "true", {}, true},
      {"<return>1</return>", "1", 1, true},
      {"<return>0</return>", "0", 0, false},
      {"<return xsi:nil='true'>7</return>", "", 0, false},
      {"", "", 0, false}, // an empty response
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fResult);
    const tSoapReplyC reply(Wrap(c.fResult));
    EXPECT_EQ(DecodeString(reply, reply.Result()), c.fString);
    if (c.fInt)
      EXPECT_EQ(DecodeInt(reply, reply.Result()), *c.fInt);
    else
      EXPECT_THROW(DecodeInt(reply, reply.Result()), EVnConnectTransport);
    if (c.fBool)
      EXPECT_EQ(DecodeBool(reply, reply.Result()), *c.fBool);
    else
      EXPECT_THROW(DecodeBool(reply, reply.Result()), EVnConnectTransport);
  }
}

// Whatever is wrong with a reply, the caller sees a transport failure, never
// a crash, a hang or a wrong value.
TEST(SoapCodec, UnreadableRepliesAreTransportFailures) {
  QByteArray deep = "<r>";
  for (int i = 0; i < 100; ++i)
    deep = "<n>" + deep + "</n>";
  struct tCaseR {
    const char *fName;
    QByteArray fBytes;
    std::function<void(const tSoapReplyC &)> fDecode;
  } cases[] = {
      {"not XML", "<html><body>Bad gateway", {}},
      {"empty", "", {}},
      {"not an envelope", "<a:Fault xmlns:a='x'/>", {}},
      {"no body", "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'/>", {}},
      {"document type",
       "<!DOCTYPE e [<!ENTITY x 'y'>]><Envelope><Body><R><return>&x;</return></R></Body>"
       "</Envelope>",
       {}},
      {"too deep", Wrap(deep), {}},
      {"dangling reference", Wrap("<return href='#nowhere'/>"),
       [](const tSoapReplyC &r) { DecodeString(r, r.Result()); }},
      {"outside reference", Wrap("<return href='http://example.org/x'/>"), {}},
      {"circular reference",
       Wrap("<return href='#a'/>", "<m id='a' href='#b'/><m id='b' href='#a'/>"),
       [](const tSoapReplyC &r) { DecodeString(r, r.Result()); }},
      {"category that contains itself",
       Wrap("<return href='#c'/>",
            "<m id='c'><item><name>loop</name><subCategories href='#c'/></item></m>"),
       [](const tSoapReplyC &r) { DecodeCategoryMapArray(r, r.Result()); }},
      {"no response element",
       "<e:Envelope xmlns:e='http://schemas.xmlsoap.org/soap/envelope/'><e:Body/></e:Envelope>",
       [](const tSoapReplyC &r) { r.Result(); }},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    EXPECT_THROW(
        {
          const tSoapReplyC reply(c.fBytes);
          if (!c.fDecode)
            throw std::logic_error("the reply was read");
          c.fDecode(reply);
        },
        EVnConnectTransport);
  }
}

// Each reference to a shared element gives a value of its own, however
// often the element is reached: the decoded tree doubles with every level.
TEST(SoapCodec, SharedElementsAreDecodedForEveryReference) {
  {
    const tSoapReplyC reply(DoublingCategories(1));
    const CategoryMapArrayType tree = DecodeCategoryMapArray(reply, reply.Result());
    ASSERT_EQ(tree.size(), 2);
    for (const CategoryMapType &category : tree) {
      EXPECT_EQ(category.name, "level 0");
      EXPECT_EQ(category.catid, 0);
      EXPECT_TRUE(category.subCategories.isEmpty());
    }
  }
  const tSoapReplyC reply(DoublingCategories(12));
  EXPECT_EQ(CountCategories(DecodeCategoryMapArray(reply, reply.Result())), (2 << 12) - 2);
}

// Replies that would take gigabytes or hours to decode are refused, either
// while parsing or once their decoders have taken their share of values.
TEST(SoapCodec, RepliesBeyondTheBudgetAreTooLarge) {
  // Every entry of the page refers to one track with a crowd of unknown
  // fields, searched through for each field of each entry.
  QByteArray crowd;
  for (int i = 0; i < 90000; ++i)
    crowd += "<x/>";
  QByteArray sameTrack;
  for (int i = 0; i < 4000; ++i)
    sameTrack += "<item href='#t'/>";
  // Just below the bound the transport puts on a reply's bytes.
  const QByteArray flood = QByteArray("<i/>").repeated((15 << 20) / 4);

  struct tCaseR {
    const char *fName;
    QByteArray fBytes;
    std::function<void(const tSoapReplyC &)> fDecode;
  } cases[] = {
      {"categories doubling over 32 levels", DoublingCategories(32),
       [](const tSoapReplyC &r) { DecodeCategoryMapArray(r, r.Result()); }},
      {"a wide track shared by every entry",
       Wrap("<return><results>" + sameTrack + "</results></return>",
            "<m id='t'>" + crowd + "<id>1</id></m>"),
       [](const tSoapReplyC &r) { DecodeListMusicResult(r, r.Result()); }},
      {"15 MiB of empty entries", Wrap("<return><results>" + flood + "</results></return>"),
       [](const tSoapReplyC &r) { DecodeListMusicResult(r, r.Result()); }},
      {"one element more than the budget",
       IdOnlyTracks(static_cast<int>(tSoapReplyC::kMaxValues - 5) / 2 + 1),
       [](const tSoapReplyC &r) { DecodeListMusicResult(r, r.Result()); }},
  };
  for (const tCaseR &c : cases) {
    SCOPED_TRACE(c.fName);
    try {
      const tSoapReplyC reply(c.fBytes);
      c.fDecode(reply);
      ADD_FAILURE() << "the reply was decoded";
    } catch (const EVnConnectTransport &e) {
      EXPECT_STREQ(e.what(), "the service's reply is too large to be read");
    }
  }
}

TEST(SoapCodec, AReplyJustWithinTheBudgetIsDecoded) {
  // Envelope, body, response, result and results come with the entries.
  const int tracks = static_cast<int>(tSoapReplyC::kMaxValues - 5) / 2;
  const tSoapReplyC reply(IdOnlyTracks(tracks));
  const ListMusicResultType page = DecodeListMusicResult(reply, reply.Result());
  ASSERT_EQ(page.results.size(), tracks);
  EXPECT_EQ(page.results.front().id, 0);
  EXPECT_EQ(page.results.back().id, tracks - 1);
}
