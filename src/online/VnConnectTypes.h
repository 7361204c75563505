#pragma once
// The remotable types of the VnConnectPort, each registered in "urn:VnConnect"
// under its own name. Fields keep the wire names and order: the encoder and
// decoder walk them in declaration order. Arrays are value lists, so a
// result owns its entries and a category its children.

#include <QList>
#include <QString>

inline const char *const kVnConnectNamespace = "urn:VnConnect";

using CategoryArrayType = QList<int>;

struct PostVideoType {
  QString title;
  QString description;
  QString tags;
  CategoryArrayType categories;
  bool privateFlag = false;
  int musicId = -1;
};

struct PostVideoResultType {
  QString url;
  QString vidid;
};

struct VersionType {
  int updateAvailable = 0;
  QString updateVersion;
};

struct MusicType {
  int id = 0;
  QString url;
  QString previewUrl;
  int dateAdded = 0;
  QString artist;
  QString songname;
  QString songlength;
  QString tags;
  QString description;
  QString provider;
  CategoryArrayType categories;
};

using MusicArrayType = QList<MusicType>;

struct ListMusicResultType {
  int totalResults = 0;
  int startIndex = 0;
  int endIndex = 0;
  bool hasLastResult = false;
  MusicArrayType results;
};

struct TemplateType {
  int id = 0;
  int musicid = 0;
  QString url;
  QString previewUrl;
  QString thumbnailUrl;
  int dateAdded = 0;
  QString artist;
  QString songname;
  QString songlength;
  QString tags;
  QString description;
  QString provider;
  CategoryArrayType categories;
};

using TemplateArrayType = QList<TemplateType>;

struct ListTemplatesResultType {
  int totalResults = 0;
  int startIndex = 0;
  int endIndex = 0;
  bool hasLastResult = false;
  TemplateArrayType results;
};

struct CategoryMapType {
  QString name;
  int catid = 0;
  QList<CategoryMapType> subCategories; // CategoryMapArrayType
};

using CategoryMapArrayType = QList<CategoryMapType>;
