/*
 * Decodes, resizes and re-encodes cover images, and wraps a PNG into a single-image ICO file. Both
 * resizers build per-axis Taps, lists of source indices with normalised weights, and hand them to
 * resample, which filters rows first and columns second. Resizing keeps the channel count;
 * decode_picture yields 3 or 4 channels, and to_rgba widens a picture to 4 for the icon.
 */
#include "src/notebook/picture.h"

#include "src/picture/picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tn::notebook {

namespace {

// The export's limit: a cover comes from the user or from a notebook's data
// file, which another person may have written.
constexpr uint64_t kMaxPixels = 100'000'000;

// One axis of a separable resampling: for each target index, the source
// indices and their weights.
struct Taps {
    // One entry per target index; after normalising, the weights within each entry sum to 1.
    std::vector<std::vector<std::pair<uint32_t, double>>> taps;
};

Taps area_taps(uint32_t source, uint32_t target)
{
    Taps result;
    result.taps.resize(target);
    // Example: source 5, target 2 gives scale 2.5; target 0 spans [0, 2.5), overlapping pixels 0,
    // 1 and 2 by 1, 1 and 0.5, which normalise to 0.4, 0.4 and 0.2.
    double scale = static_cast<double>(source) / target;
    for (uint32_t t = 0; t < target; ++t) {
        double begin = t * scale, end = (t + 1) * scale;
        auto first = static_cast<uint32_t>(std::floor(begin));
        // last is capped at source - 1 so that rounding end upward cannot index past the row.
        auto last = std::min<uint32_t>(source - 1, static_cast<uint32_t>(std::ceil(end)) - 1);
        double total = 0;
        for (uint32_t s = first; s <= last; ++s) {
            double weight = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
            // Skips zero-width slivers, such as a pixel that only touches the span's edge.
            if (weight <= 0)
                continue;
            result.taps[t].emplace_back(s, weight);
            total += weight;
        }
        for (auto& tap : result.taps[t])
            tap.second /= total;
    }
    return result;
}

double lanczos3(double x)
{
    x = std::abs(x);
    // Returns the limit 1 near zero, where the formula would divide zero by zero.
    if (x < 1e-12)
        return 1;
    if (x >= 3)
        return 0;
    double pi_x = std::numbers::pi * x;
    // Equals sinc(x) times sinc(x / 3) for the normalised sinc, written with a single division.
    return 3 * std::sin(pi_x) * std::sin(pi_x / 3) / (pi_x * pi_x);
}

Taps lanczos_taps(uint32_t source, uint32_t target)
{
    Taps result;
    result.taps.resize(target);
    double scale = static_cast<double>(source) / target;
    // When shrinking, the filter is stretched by the scale so that every source pixel contributes:
    // 1024 to 256 gives scale 4, support 12 and arguments divided by 4; enlarging keeps the plain
    // 3-pixel support.
    double support = scale > 1 ? 3 * scale : 3;
    double filter_scale = scale > 1 ? scale : 1;
    for (uint32_t t = 0; t < target; ++t) {
        double centre = (t + 0.5) * scale;
        auto first = static_cast<int64_t>(std::floor(centre - support));
        auto last = static_cast<int64_t>(std::ceil(centre + support));
        double total = 0;
        std::vector<std::pair<uint32_t, double>> taps;
        for (int64_t s = first; s <= last; ++s) {
            double weight = lanczos3((s + 0.5 - centre) / filter_scale);
            if (weight == 0)
                continue;
            // Taps past either edge reuse the border pixel, so a clamped index can appear several
            // times, and resample adds up all its weights.
            auto clamped = static_cast<uint32_t>(std::clamp<int64_t>(s, 0, source - 1));
            taps.emplace_back(clamped, weight);
            total += weight;
        }
        // Normalising by a sum that includes the negative lobes keeps flat areas at their value.
        for (auto& tap : taps)
            tap.second /= total;
        result.taps[t] = std::move(taps);
    }
    return result;
}

Picture resample(const Picture& picture, uint32_t width, uint32_t height, const Taps& across, const Taps& down)
{
    uint32_t c = picture.channels;
    // The intermediate buffer holds doubles at target width by source height, so negative lobes
    // and fractions survive until the final rounding.
    std::vector<double> rows(static_cast<size_t>(width) * picture.height * c);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t k = 0; k < c; ++k) {
                double sum = 0;
                for (auto [s, w] : across.taps[x])
                    sum += w * picture.pixels[(static_cast<size_t>(y) * picture.width + s) * c + k];
                rows[(static_cast<size_t>(y) * width + x) * c + k] = sum;
            }
        }
    }
    Picture out { width, height, c, std::vector<uint8_t>(static_cast<size_t>(width) * height * c) };
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            for (uint32_t k = 0; k < c; ++k) {
                double sum = 0;
                for (auto [s, w] : down.taps[y])
                    sum += w * rows[(static_cast<size_t>(s) * width + x) * c + k];
                // Lanczos overshoot can fall outside 0 to 255, hence the clamp after rounding.
                out.pixels[(static_cast<size_t>(y) * width + x) * c + k]
                    = static_cast<uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
        }
    }
    return out;
}

// Writes the low bytes first, since the ICO format stores numbers little-endian.
void append_le(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

Result<Picture> decode_picture(std::string_view bytes)
{
    auto decoded = picture::decode_rgba(bytes, kMaxPixels);
    if (decoded.is_error())
        return Error("decode cover image");
    Picture picture { decoded.value().width, decoded.value().height, 4, std::move(decoded.value().rgba) };
    // An opaque cover keeps no alpha channel, so its thumbnail stays as small.
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    // Any pixel that is not fully opaque returns the four-channel picture unchanged.
    for (size_t i = 0; i < count; ++i)
        if (picture.pixels[i * 4 + 3] != 255)
            return picture;
    // Packing in place works because pixel i is written at i*3, which never lies ahead of the i*4
    // data still to be read.
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < 3; ++c)
            picture.pixels[i * 3 + c] = picture.pixels[i * 4 + c];
    picture.pixels.resize(count * 3);
    picture.channels = 3;
    return picture;
}

void fit_size(uint32_t width, uint32_t height, uint32_t box, uint32_t& out_width, uint32_t& out_height)
{
    // The smaller of the two ratios makes the larger side equal box, and each side is at least 1
    // pixel.
    double factor = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
    out_width = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(width * factor)));
    out_height = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(height * factor)));
}

Picture resize_area_average(const Picture& picture, uint32_t width, uint32_t height)
{
    // Same size returns a copy without resampling.
    if (width == picture.width && height == picture.height)
        return picture;
    return resample(picture, width, height, area_taps(picture.width, width), area_taps(picture.height, height));
}

Picture resize_lanczos3(const Picture& picture, uint32_t width, uint32_t height)
{
    if (width == picture.width && height == picture.height)
        return picture;
    return resample(picture, width, height, lanczos_taps(picture.width, width), lanczos_taps(picture.height, height));
}

Picture to_rgba(const Picture& picture)
{
    if (picture.channels == 4)
        return picture;
    Picture out { picture.width, picture.height, 4, {} };
    size_t count = static_cast<size_t>(picture.width) * picture.height;
    out.pixels.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &picture.pixels[i * picture.channels];
        uint8_t* q = &out.pixels[i * 4];
        // One channel is grey, two are grey and alpha, and anything else takes its first three as
        // RGB with full opacity.
        switch (picture.channels) {
        case 1:
            q[0] = q[1] = q[2] = p[0];
            q[3] = 255;
            break;
        case 2:
            q[0] = q[1] = q[2] = p[0];
            q[3] = p[1];
            break;
        default:
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = 255;
            break;
        }
    }
    return out;
}

Result<std::string> encode_png(const Picture& picture)
{
    return picture::encode_png(picture.width, picture.height, picture.channels, picture.pixels.data());
}

std::string ico_from_png(std::string_view png, uint32_t width, uint32_t height)
{
    std::string out;
    // A 6-byte header (reserved, type 1 for icon, one image) is followed by one 16-byte directory
    // entry, so the PNG data starts at offset 22.
    append_le(out, 0, 2);
    append_le(out, 1, 2);
    append_le(out, 1, 2);
    // A dimension of 256 is stored as 0, which the ICO format reads as 256.
    out += static_cast<char>(width >= 256 ? 0 : width);
    out += static_cast<char>(height >= 256 ? 0 : height);
    out += '\0';
    out += '\0';
    // One colour plane and 32 bits per pixel, matching the RGBA PNG.
    append_le(out, 1, 2);
    append_le(out, 32, 2);
    append_le(out, static_cast<uint32_t>(png.size()), 4);
    append_le(out, 22, 4);
    out += png;
    return out;
}

} // namespace tn::notebook
