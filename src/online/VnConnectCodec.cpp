/*
 * Translates between the service's structures and their SOAP form: a video's details go out
 * through the writer, and parsed reply nodes come back as plain value types. Record decoders look
 * their fields up by name and pass each node to a scalar decoder, which settles references,
 * defaults and unparsable text in one place. Lists add a walk over their items, and categories
 * recurse under a depth limit. The results hold values rather than node pointers, so they may
 * outlive the reply.
 */
#include "VnConnectCodec.h"

// Fields are sent even at their defaults, so a video without a chosen music goes out with musicId
// -1 rather than without the element.
void EncodePostVideo(tSoapWriterC &rWriter, const QString &rName, const PostVideoType &rVideo) {
  rWriter.BeginStruct(rName, "PostVideoType");
  rWriter.String("title", rVideo.title);
  rWriter.String("description", rVideo.description);
  rWriter.String("tags", rVideo.tags);
  rWriter.IntArray("categories", "CategoryArrayType", rVideo.categories);
  rWriter.Bool("privateFlag", rVideo.privateFlag);
  rWriter.Int("musicId", rVideo.musicId);
  rWriter.EndStruct();
}

namespace {

// The nil test runs on the node a reference leads to, not on the reference itself. Callers that
// read the text must use the returned pointer, since the one they passed in may be the mere
// reference.
const tSoapValueC *Present(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  const tSoapValueC *value = rReply.Resolve(rValue);
  return value && !value->fNil ? value : nullptr;
}

CategoryArrayType DecodeIntArray(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  CategoryArrayType result;
  // A nil item is not skipped here but decoded to 0, so the items 3, nil, 5 become 3, 0, 5. Text
  // that is no integer throws and gives up the whole list.
  for (const tSoapValueC *item : rReply.Items(rValue))
    result.append(DecodeInt(rReply, item));
  return result;
}

// The fields shared by both list results.
template <class tListR>
void DecodeListHead(const tSoapReplyC &rReply, const tSoapValueC *rValue, tListR &rList) {
  // These numbers are taken as the service states them and are not compared with the entries that
  // arrive in the results.
  rList.totalResults = DecodeInt(rReply, rReply.Field(rValue, "totalResults"));
  rList.startIndex = DecodeInt(rReply, rReply.Field(rValue, "startIndex"));
  rList.endIndex = DecodeInt(rReply, rReply.Field(rValue, "endIndex"));
  rList.hasLastResult = DecodeBool(rReply, rReply.Field(rValue, "hasLastResult"));
}

MusicType DecodeMusic(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  // Shortens the text lookups; it captures by reference, which is fine because it is used only
  // inside this call.
  auto text = [&](const char *rName) { return DecodeString(rReply, rReply.Field(rValue, rName)); };
  MusicType music;
  music.id = DecodeInt(rReply, rReply.Field(rValue, "id"));
  music.url = text("url");
  music.previewUrl = text("previewUrl");
  music.dateAdded = DecodeInt(rReply, rReply.Field(rValue, "dateAdded"));
  music.artist = text("artist");
  music.songname = text("songname");
  music.songlength = text("songlength");
  music.tags = text("tags");
  music.description = text("description");
  music.provider = text("provider");
  music.categories = DecodeIntArray(rReply, rReply.Field(rValue, "categories"));
  return music;
}

// Differs from a music entry by its thumbnail and by carrying two numbers: its own id and, in
// musicid, a separate one.
TemplateType DecodeTemplate(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  auto text = [&](const char *rName) { return DecodeString(rReply, rReply.Field(rValue, rName)); };
  TemplateType entry;
  entry.id = DecodeInt(rReply, rReply.Field(rValue, "id"));
  entry.musicid = DecodeInt(rReply, rReply.Field(rValue, "musicid"));
  entry.url = text("url");
  entry.previewUrl = text("previewUrl");
  entry.thumbnailUrl = text("thumbnailUrl");
  entry.dateAdded = DecodeInt(rReply, rReply.Field(rValue, "dateAdded"));
  entry.artist = text("artist");
  entry.songname = text("songname");
  entry.songlength = text("songlength");
  entry.tags = text("tags");
  entry.description = text("description");
  entry.provider = text("provider");
  entry.categories = DecodeIntArray(rReply, rReply.Field(rValue, "categories"));
  return entry;
}

// rDepth bounds a tree whose references lead back to an ancestor.
CategoryMapArrayType DecodeCategories(const tSoapReplyC &rReply, const tSoapValueC *rValue,
                                      int rDepth) {
  // The top list is depth 0 and each level of subCategories adds one, so a list at exactly
  // kMaxDepth is still read and the next one down throws. Without this test a cyclic reference
  // would recurse until the stack ran out.
  if (rDepth > tSoapReplyC::kMaxDepth)
    ThrowUnreadable("its category tree is deeper than the reply may be");
  CategoryMapArrayType result;
  for (const tSoapValueC *item : rReply.Items(rValue)) {
    if (!Present(rReply, item))
      continue; // a nil entry names no category
    CategoryMapType category;
    category.name = DecodeString(rReply, rReply.Field(item, "name"));
    category.catid = DecodeInt(rReply, rReply.Field(item, "catid"));
    // Children are decoded completely before their parent is appended; a throw further down
    // therefore discards the whole tree instead of returning part of it.
    category.subCategories =
        DecodeCategories(rReply, rReply.Field(item, "subCategories"), rDepth + 1);
    result.append(std::move(category));
  }
  return result;
}

} // namespace

// Text is returned as it stands, blanks included, while the number and boolean decoders trim
// theirs.
QString DecodeString(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  const tSoapValueC *value = Present(rReply, rValue);
  return value ? value->fText : QString();
}

int DecodeInt(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  const tSoapValueC *value = Present(rReply, rValue);
  if (!value)
    return 0;
  bool ok = false;
  // Surrounding white space is accepted, so " 42 " gives 42. toInt also fails on values outside
  // the range of int, so "3000000000" is refused just like "abc".
  const int result = value->fText.trimmed().toInt(&ok);
  if (!ok)
    ThrowUnreadable(QString("\"%1\" of %2 is not an integer").arg(value->fText, value->fName));
  return result;
}

bool DecodeBool(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  const tSoapValueC *value = Present(rReply, rValue);
  if (!value)
    return false;
  const QString text = value->fText.trimmed();
  // The comparison is case-sensitive and knows just the four spellings of xsd:boolean; "True" or
  // "yes" ends in the throw below.
  if (text == "true" || text == "1")
    return true;
  if (text == "false" || text == "0")
    return false;
  ThrowUnreadable(QString("\"%1\" of %2 is not a boolean").arg(value->fText, value->fName));
}

PostVideoResultType DecodePostVideoResult(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  PostVideoResultType result;
  result.url = DecodeString(rReply, rReply.Field(rValue, "url"));
  result.vidid = DecodeString(rReply, rReply.Field(rValue, "vidid"));
  return result;
}

VersionType DecodeVersion(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  VersionType version;
  // Kept as an integer: a reply that says "true" here would throw, not count as 1.
  version.updateAvailable = DecodeInt(rReply, rReply.Field(rValue, "updateAvailable"));
  version.updateVersion = DecodeString(rReply, rReply.Field(rValue, "updateVersion"));
  return version;
}

ListMusicResultType DecodeListMusicResult(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  ListMusicResultType list;
  DecodeListHead(rReply, rValue, list);
  // Nil entries are dropped, so the list can be shorter than the one in the reply and an index
  // into it need not match the wire position.
  for (const tSoapValueC *item : rReply.Items(rReply.Field(rValue, "results")))
    if (Present(rReply, item))
      list.results.append(DecodeMusic(rReply, item));
  return list;
}

ListTemplatesResultType DecodeListTemplatesResult(const tSoapReplyC &rReply,
                                                  const tSoapValueC *rValue) {
  ListTemplatesResultType list;
  DecodeListHead(rReply, rValue, list);
  // The same rule as for music: nil entries leave no empty template behind.
  for (const tSoapValueC *item : rReply.Items(rReply.Field(rValue, "results")))
    if (Present(rReply, item))
      list.results.append(DecodeTemplate(rReply, item));
  return list;
}

// Starts the depth count at 0, which keeps the recursion's counter out of the public signature.
CategoryMapArrayType DecodeCategoryMapArray(const tSoapReplyC &rReply, const tSoapValueC *rValue) {
  return DecodeCategories(rReply, rValue, 0);
}
