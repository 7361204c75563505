// Draws the six silhouette masks of the shape transition from paths: white
// shape, black surroundings, anti-aliased edges, a thin black margin, saved
// as 8-bit grey PNGs of the sizes the transition expects. Each shape is
// designed in its own units and stretched to fill its picture inside the
// margin. Prints how much of a centred 640x480 frame each one covers.
//
//   tools/make_masks [output folder]   (builds and runs this program)

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kMargin = 8.0;
constexpr double kPi = 3.14159265358979323846;

using Parts = std::vector<QPainterPath>;

QPainterPath Ellipse(double rCx, double rCy, double rRx, double rRy, double rDegrees = 0) {
  QPainterPath p;
  p.addEllipse(QPointF(0, 0), rRx, rRy);
  QTransform t;
  t.translate(rCx, rCy);
  t.rotate(rDegrees);
  return t.map(p);
}

QPainterPath Polygon(const std::vector<QPointF> &rPoints) {
  QPainterPath p;
  p.addPolygon(QPolygonF(QList<QPointF>(rPoints.begin(), rPoints.end())));
  p.closeSubpath();
  return p;
}

// A thick stroke along a path, with round ends.
QPainterPath Stroke(const QPainterPath &rPath, double rWidth) {
  QPainterPathStroker s;
  s.setWidth(rWidth);
  s.setCapStyle(Qt::RoundCap);
  s.setJoinStyle(Qt::RoundJoin);
  return s.createStroke(rPath);
}

// The outer tangent point from rP to the circle (rC, rR) on the side rSide
// (-1 left, +1 right).
QPointF Tangent(QPointF rP, QPointF rC, double rR, int rSide) {
  const QPointF d = rP - rC;
  const double l = std::hypot(d.x(), d.y());
  const double theta = std::atan2(d.y(), d.x());
  const double phi = std::acos(rR / l);
  const double a1 = theta + phi, a2 = theta - phi;
  const QPointF t1 = rC + QPointF(std::cos(a1), std::sin(a1)) * rR;
  const QPointF t2 = rC + QPointF(std::cos(a2), std::sin(a2)) * rR;
  return (rSide < 0) == (t1.x() < t2.x()) ? t1 : t2;
}

Parts Circle() {
  return {Ellipse(0, 0, 100, 100)};
}

// Five points, one straight up; the inner corners sit far out so that the
// body of the star covers the frame.
Parts Star() {
  std::vector<QPointF> pts;
  const double outer = 1000, inner = 620;
  for (int i = 0; i < 10; ++i) {
    const double a = (-90.0 + 36.0 * i) * kPi / 180.0;
    const double r = i % 2 == 0 ? outer : inner;
    pts.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return {Polygon(pts)};
}

// Two round lobes and the point below, joined by their tangents.
Parts Heart() {
  const double r = 360, d = 266;
  const QPointF left(-d, 0), right(d, 0), tip(0, 748);
  return {Ellipse(left.x(), left.y(), r, r), Ellipse(right.x(), right.y(), r, r),
          Polygon({tip, Tangent(tip, left, r, -1), left, QPointF(0, 0), right,
                   Tangent(tip, right, r, +1)})};
}

// Eight oval petals round a round heart.
Parts Flower() {
  Parts parts{Ellipse(0, 0, 430, 430)};
  for (int i = 0; i < 8; ++i) {
    const double deg = 22.5 + 45.0 * i;
    const double a = deg * kPi / 180.0;
    parts.push_back(Ellipse(380 * std::cos(a), 380 * std::sin(a), 280, 200, deg));
  }
  return parts;
}

// A cat sitting, seen from the front: pointed ears, round head, a long
// body with front paws, and the tail curling up at its side.
Parts Cat() {
  Parts parts;
  parts.push_back(Ellipse(0, 0, 300, 270));                                     // head
  parts.push_back(Polygon({{-290, -60}, {-250, -400}, {-60, -230}}));           // left ear
  parts.push_back(Polygon({{290, -60}, {250, -400}, {60, -230}}));              // right ear
  parts.push_back(Polygon({{-230, 120}, {230, 120}, {420, 700}, {-420, 700}})); // neck
  parts.push_back(Ellipse(0, 1000, 500, 700));                                  // body
  parts.push_back(Ellipse(-200, 1690, 150, 70));                                // paws
  parts.push_back(Ellipse(200, 1690, 150, 70));
  QPainterPath tail;
  tail.moveTo(350, 1600);
  tail.cubicTo(640, 1560, 680, 1250, 560, 1000);
  parts.push_back(Stroke(tail, 110));
  return parts;
}

// A dog sitting, seen from the side: round haunch, deep chest, the head
// with a long muzzle and a pricked ear, straight front legs and the tail
// sweeping out behind.
Parts Dog() {
  Parts parts;
  parts.push_back(Ellipse(-100, 230, 560, 510));                                // haunch and belly
  parts.push_back(Ellipse(170, -60, 340, 520, -18));                            // chest
  parts.push_back(Polygon({{60, -700}, {-640, 60}, {-120, 260}, {300, -100}})); // back
  parts.push_back(Ellipse(250, -560, 250, 230));                                // skull
  parts.push_back(Ellipse(540, -470, 270, 130, 12));                            // muzzle
  parts.push_back(Ellipse(770, -420, 70, 65));                                  // nose end
  parts.push_back(Polygon({{60, -640}, {300, -740}, {120, -1010}}));            // ear
  parts.push_back(Polygon({{230, 0}, {450, 0}, {440, 760}, {250, 760}}));       // front legs
  parts.push_back(Ellipse(400, 760, 150, 60));                                  // front paw
  parts.push_back(Ellipse(-180, 720, 320, 70));                                 // hind paw
  QPainterPath tail;
  tail.moveTo(-560, 500);
  tail.cubicTo(-760, 470, -800, 250, -760, 80);
  parts.push_back(Stroke(tail, 120));
  return parts;
}

QRectF Bounds(const Parts &rParts) {
  QRectF r;
  for (const QPainterPath &p : rParts)
    r = r.united(p.boundingRect());
  return r;
}

bool Make(const QString &rFolder, const char *rName, int rWidth, int rHeight, const Parts &rParts) {
  QImage canvas(rWidth, rHeight, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  const QRectF from = Bounds(rParts);
  const QRectF to(kMargin, kMargin, rWidth - 2 * kMargin, rHeight - 2 * kMargin);
  QTransform fit;
  fit.translate(to.left(), to.top());
  fit.scale(to.width() / from.width(), to.height() / from.height());
  fit.translate(-from.left(), -from.top());
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.setTransform(fit);
    for (const QPainterPath &p : rParts)
      painter.drawPath(p);
  }
  const QImage grey = canvas.convertToFormat(QImage::Format_Grayscale8);

  long covered = 0;
  const int left = rWidth / 2 - 320, top = rHeight / 2 - 240;
  for (int y = top; y < top + 480; ++y)
    for (int x = left; x < left + 640; ++x)
      covered += grey.constScanLine(y)[x] >= 128 ? 1 : 0;
  const QString path = QDir(rFolder).filePath(QString::fromLatin1(rName) + ".png");
  const bool ok = grey.save(path, "PNG");
  std::printf("%-8s %4dx%-4d frame covered %.2f%% %s\n", rName, rWidth, rHeight,
              100.0 * double(covered) / (640.0 * 480.0), ok ? "" : "(not written)");
  return ok;
}

} // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(folder);
  bool ok = true;
  ok &= Make(folder, "circle", 809, 809, Circle());
  ok &= Make(folder, "star", 1456, 1385, Star());
  ok &= Make(folder, "heart", 1268, 1124, Heart());
  ok &= Make(folder, "flower", 1308, 1314, Flower());
  ok &= Make(folder, "cat", 1163, 2122, Cat());
  ok &= Make(folder, "dog", 1636, 1660, Dog());
  return ok ? 0 : 1;
}
