#pragma once
// The six silhouettes of the shape transition (circle, star, heart, flower,
// cat, dog): 8-bit grey pictures, white shape on black. Loaded once, from
// the program's resources, and kept for the program's life together with a
// pyramid of halved copies for drawing them small.

#include <QImage>
#include <QString>

#include <vector>

struct tShapeMaskR {
  QString fName;    // resource base name, "circle" ... "dog"
  QString fCaption; // "Circle" ... "Dog"
  // fLevels[0] is the mask itself (Format_Grayscale8); each further level
  // is the one before halved (2x2 average, an odd edge paired with itself).
  std::vector<QImage> fLevels;
  int Width() const { return fLevels.empty() ? 0 : fLevels.front().width(); }
  int Height() const { return fLevels.empty() ? 0 : fLevels.front().height(); }
};

constexpr int kShapeCount = 6;

// Loads the masks the first time it is called (from any thread; later
// calls wait for the first and then return at once).
void LoadShapeMasks();

// The mask of shape rShape (0 circle ... 5 dog); a number outside that
// range gives the circle. Loads the masks when nobody has yet.
const tShapeMaskR &ShapeMask(int rShape);

// "Circle" ... "Dog".
QString ShapeCaption(int rShape);
