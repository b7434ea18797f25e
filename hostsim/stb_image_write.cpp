// stb's PNG writer for the window's screenshot, where stb comes as headers only
// (Visual Studio builds through vcpkg; Debian's libstb has it compiled).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
