// Links to the font libraries the program loads at run time, and does nothing: its file's
// list of needed libraries is what the Debian package depends on for them (see CMakeLists.txt).
int main() { return 0; }
