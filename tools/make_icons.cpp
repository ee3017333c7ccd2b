// make_icons: draws the game's icon from code, as an SVG and as PNGs, laid
// out as a hicolor icon theme folder ready to install:
//
//   make_icons OUT_DIR NAME SIZE...
//   make_icons --web OUT_DIR
//
// The first writes OUT_DIR/scalable/apps/NAME.svg and
// OUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE. The second writes the
// browser page's icons side by side: icon-32.png (the favicon), icon-192.png,
// icon-512.png and icon-maskable-512.png, whose picture fills the square and
// keeps within the middle circle a home screen's mask may cut it to. The picture is a truck seen from above,
// backing into a parking bay on asphalt. Both forms come from the same list of shapes, so the SVG and the
// PNGs show the same picture. The PNGs are anti-aliased by sampling each pixel on a 4 x 4 grid, and hold
// nothing that changes between runs, so the same sources give the same files.
//
// Exit status: 0 done, 1 a file could not be written, 2 usage error.
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kCanvas = 256;  // the shapes' coordinate space, one side of the square

struct Colour {
  std::uint8_t r, g, b;
};

// An axis-aligned rectangle with rounded corners; radius 0 is a plain rectangle.
struct Shape {
  double x0, y0, x1, y1, radius;
  Colour colour;
};

// Back to front. Coordinates are on the 256 x 256 canvas, y down.
const std::vector<Shape>& iconShapes() {
  static const Colour asphalt{0x33, 0x3d, 0x4a}, line{0xf3, 0xf0, 0xe6}, tyre{0x17, 0x19, 0x1c};
  static const Colour cab{0xe2, 0x4e, 0x2d}, cargo{0xf4, 0xb4, 0x2c}, cargoBand{0xd9, 0x93, 0x1c};
  static const Colour glass{0x9c, 0xd4, 0xf0}, mirror{0x26, 0x2a, 0x30};
  static const std::vector<Shape> shapes = {
      {8, 8, 248, 248, 48, asphalt},
      // The bay: two side lines and the back line, open towards the viewer.
      {46, 30, 60, 226, 4, line},
      {196, 30, 210, 226, 4, line},
      {46, 30, 210, 44, 4, line},
      // Tyres, under the bodies so that only their outer halves show.
      {76, 70, 94, 96, 4, tyre},
      {162, 70, 180, 96, 4, tyre},
      {76, 176, 94, 204, 4, tyre},
      {162, 176, 180, 204, 4, tyre},
      // Cargo box behind the cab, with two bands across it.
      {84, 104, 172, 226, 10, cargo},
      {84, 136, 172, 146, 0, cargoBand},
      {84, 180, 172, 190, 0, cargoBand},
      // Cab at the front, its windscreen and mirrors.
      {86, 54, 170, 100, 14, cab},
      {96, 62, 160, 78, 5, glass},
      {72, 58, 86, 68, 3, mirror},
      {170, 58, 184, 68, 3, mirror},
  };
  return shapes;
}

bool inside(const Shape& s, double x, double y) {
  if (x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) return false;
  // Distance past the straight part of the edges, zero inside the inner rectangle.
  const double dx = std::max({s.x0 + s.radius - x, 0.0, x - (s.x1 - s.radius)});
  const double dy = std::max({s.y0 + s.radius - y, 0.0, y - (s.y1 - s.radius)});
  return dx * dx + dy * dy <= s.radius * s.radius;
}

std::string hex(const Colour& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string svg() {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
  for (const Shape& s : iconShapes()) {
    char rect[200];
    std::snprintf(rect, sizeof rect,
                  "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", s.x0,
                  s.y0, s.x1 - s.x0, s.y1 - s.y0, s.radius, hex(s.colour).c_str());
    out += rect;
  }
  out += "</svg>\n";
  return out;
}

// A maskable icon's picture, shrunk about the centre to stay inside the circle
// of 80 % of the side that every mask keeps, on a square of asphalt.
constexpr double kMaskableScale = 0.74;
constexpr Colour kMaskableBackground{0x33, 0x3d, 0x4a};

// Straight (not premultiplied) RGBA, row by row from the top.
std::vector<std::uint8_t> raster(int size, bool maskable) {
  constexpr int kGrid = 4;
  std::vector<std::uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  const double scale = kCanvas / size;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Each sample takes the colour of the frontmost shape that covers it.
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kGrid; ++sy) {
        for (int sx = 0; sx < kGrid; ++sx) {
          double x = (px + (sx + 0.5) / kGrid) * scale;
          double y = (py + (sy + 0.5) / kGrid) * scale;
          if (maskable) {
            x = kCanvas / 2 + (x - kCanvas / 2) / kMaskableScale;
            y = kCanvas / 2 + (y - kCanvas / 2) / kMaskableScale;
          }
          const auto& shapes = iconShapes();
          const Colour* colour = maskable ? &kMaskableBackground : nullptr;
          for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            if (!inside(*it, x, y)) continue;
            colour = &it->colour;
            break;
          }
          if (!colour) continue;
          r += colour->r;
          g += colour->g;
          b += colour->b;
          ++covered;
        }
      }
      std::uint8_t* p = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      if (covered > 0) {
        p[0] = static_cast<std::uint8_t>(std::lround(r / covered));
        p[1] = static_cast<std::uint8_t>(std::lround(g / covered));
        p[2] = static_cast<std::uint8_t>(std::lround(b / covered));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(255.0 * covered / (kGrid * kGrid)));
    }
  }
  return pixels;
}

bool writePng(const fs::path& path, int size, bool maskable = false) {
  const std::vector<std::uint8_t> pixels = raster(size, maskable);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  if (!ok) std::fprintf(stderr, "make_icons: cannot write %s: %s\n", path.c_str(), image.message);
  png_image_free(&image);
  return ok;
}

bool writeText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

bool makeFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) std::fprintf(stderr, "make_icons: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--web") {
    const fs::path out = argv[2];
    if (!makeFolder(out)) return 1;
    for (const int size : {32, 192, 512})
      if (!writePng(out / ("icon-" + std::to_string(size) + ".png"), size)) return 1;
    return writePng(out / "icon-maskable-512.png", 512, true) ? 0 : 1;
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons OUT_DIR NAME SIZE...\n       make_icons --web OUT_DIR\n");
    return 2;
  }
  const fs::path out = argv[1];
  const std::string name = argv[2];
  std::vector<int> sizes;
  for (int i = 3; i < argc; ++i) {
    const std::string_view text = argv[i];
    int size = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (ec != std::errc() || end != text.data() + text.size() || size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icons: a size is a whole number of pixels from 16 to 1024, not %s\n",
                   argv[i]);
      return 2;
    }
    sizes.push_back(size);
  }

  const fs::path scalable = out / "scalable" / "apps";
  if (!makeFolder(scalable) || !writeText(scalable / (name + ".svg"), svg())) return 1;
  for (const int size : sizes) {
    const std::string side = std::to_string(size);
    const fs::path folder = out / (side + "x" + side) / "apps";
    if (!makeFolder(folder) || !writePng(folder / (name + ".png"), size)) return 1;
  }
  return 0;
}
