// Reads a PNG back and says whether it holds a real picture:
//   png_check FILE.png WIDTH HEIGHT
// exits 0 when the file decodes at that size and is not one flat colour.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Share of pixels that must differ from the most common one.
constexpr double MIN_VARIED_SHARE = 0.01;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check FILE.png WIDTH HEIGHT\n");
        return 2;
    }
    SDL_Surface* loaded = IMG_Load(argv[1]);
    if (!loaded) {
        std::fprintf(stderr, "png_check: cannot read '%s': %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        std::fprintf(stderr, "png_check: cannot convert '%s'\n", argv[1]);
        return 1;
    }
    const int wantW = std::atoi(argv[2]);
    const int wantH = std::atoi(argv[3]);
    int status = 0;
    if (rgba->w != wantW || rgba->h != wantH) {
        std::fprintf(stderr, "png_check: '%s' is %dx%d, expected %dx%d\n", argv[1], rgba->w, rgba->h, wantW, wantH);
        status = 1;
    } else {
        // The top-left pixel stands for the background; a blank frame is all of it.
        const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
        uint32_t reference = 0;
        std::memcpy(&reference, pixels, 4);
        long long differing = 0;
        for (int y = 0; y < rgba->h; ++y) {
            const uint8_t* row = pixels + static_cast<std::size_t>(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, row + x * 4, 4);
                if (value != reference) ++differing;
            }
        }
        double share = static_cast<double>(differing) / (static_cast<double>(rgba->w) * rgba->h);
        if (share < MIN_VARIED_SHARE) {
            std::fprintf(stderr, "png_check: '%s' is blank (%.4f of it differs from its corner)\n", argv[1], share);
            status = 1;
        }
    }
    SDL_FreeSurface(rgba);
    return status;
}
