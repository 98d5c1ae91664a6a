#pragma once
// COM in a single-threaded apartment on the calling thread for the object's life. The folder
// browser's new style needs it; start-up makes one before the main window.
namespace components {

class TComApartment {
public:
  TComApartment();
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

  // False when the thread was in another apartment already; the browser then shows its old style.
  bool Initialised() const { return FInitialised; }

private:
  bool FInitialised;
};

}  // namespace components
