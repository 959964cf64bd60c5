// The app core library; its parts live in app/ net/ session/ ui/ util/.
namespace core {
int libraryAnchor() { return 0; }
}
