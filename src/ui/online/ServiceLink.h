#pragma once
// A link to a page of the service's web site, opened in the browser: a flat
// button drawn as a link, so that the keyboard and screen readers reach it.

#include <QPushButton>

class TServiceLink : public QPushButton {
  Q_OBJECT
public:
  // rPath: the page beside the service's endpoint ("/support").
  TServiceLink(const QString &rText, const QString &rPath, const QString &rHint,
               QWidget *rParent = nullptr);
  QString Path() const { return fPath; }

private:
  QString fPath;
};
