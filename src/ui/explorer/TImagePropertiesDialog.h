#pragma once
// "Image Properties": what the explorer knows of one photo file.

#include <QDialog>

class QFormLayout;

class TImagePropertiesDialog : public QDialog {
  Q_OBJECT
public:
  explicit TImagePropertiesDialog(const QString &rPath, QWidget *rParent = nullptr);
  // The shown text of a row ("Name", "Folder", "Size", "Dimensions", "Date
  // Taken", "Modified"); empty when the row is absent.
  QString Field(const QString &rLabel) const;

private:
  void AddRow(const QString &rLabel, const QString &rValue);
  QFormLayout *fForm;
};
