// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a PNG row by row with libpng (never holding the whole image) and
// prints its size: a check that a print-size render is a complete image.
//   quarzblume_pngcheck FILE
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// Returns the number of rows decoded, or -1; libpng reports errors by longjmp.
long long DecodeRows(png_structp png, png_infop info, std::FILE* file, png_uint_32& width, png_uint_32& height)
{
    if (setjmp(png_jmpbuf(png))) return -1;
    png_init_io(png, file);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    long long rows = 0;
    for (png_uint_32 y = 0; y < height; ++y, ++rows) png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarzblume_pngcheck FILE\n");
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_uint_32 width = 0, height = 0;
    const long long rows = DecodeRows(png, info, file, width, height);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (rows < 0 || rows != height) {
        std::printf("%s: broken after %lld rows\n", argv[1], rows < 0 ? 0 : rows);
        return 1;
    }
    std::printf("%s: %u x %u pixels, all %lld rows decoded\n", argv[1], width, height, rows);
    return 0;
}
