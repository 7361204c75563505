#pragma once
// What the photo distribution needs of the view that lists its photos: a
// reload of the photo list and a repaint. The wizard's photo grid implements
// it; the distribution holds it by reference and never owns it.

class IPhotoGrid {
public:
  virtual ~IPhotoGrid() = default;
  virtual void Reload() = 0;
  virtual void Repaint() = 0;
};
