#pragma once
// The details of a video to share: title, description, category, keywords
// and privacy. "OK" is offered once there is a title and a category.

#include "online/upload/TUploadMX.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TServiceLink;

class TUpload : public QDialog {
  Q_OBJECT
public:
  static constexpr int kTitleLimit = 40;
  static constexpr int kDescriptionLimit = 500;
  static constexpr int kKeywordsLimit = 64;

  explicit TUpload(QWidget *rParent = nullptr);

  // Empties the category list and fills it with rNames, in order.
  void SetCategories(const QStringList &rNames);
  // The fields as they stand, the category as its position in the list.
  tUploadDetailsR Details() const;

  QLineEdit *TitleEdit() const { return fTitle; }
  QPlainTextEdit *DescriptionEdit() const { return fDescription; }
  QComboBox *CategoryBox() const { return fCategory; }
  QLineEdit *KeywordsEdit() const { return fKeywords; }
  QCheckBox *PrivateBox() const { return fPrivate; }
  QPushButton *OkButton() const { return fOkBtn; }
  QPushButton *CancelButton() const { return fCancelBtn; }
  TServiceLink *SupportLink() const { return fSupport; }

protected:
  bool eventFilter(QObject *rWatched, QEvent *rEvent) override;
  void showEvent(QShowEvent *rEvent) override;

private:
  void refreshOk();

  QLineEdit *fTitle, *fKeywords;
  QPlainTextEdit *fDescription;
  QComboBox *fCategory;
  QCheckBox *fPrivate;
  QPushButton *fOkBtn, *fCancelBtn;
  TServiceLink *fSupport;
};
