/*
 * Cuts a note's canvas into export pages, each a window of canvas with a scale, offsets and an
 * optional filter of the objects it shows. paginate_note takes the plain way, one full-width
 * column broken into page-high slices, unless some PDF object's pages are wide enough to count as
 * a slide deck. In that case each slide page becomes its own page holding the objects near it, and
 * the remaining objects form vertical bands that are sliced like the plain way. page_cuts places
 * every break, moving it up to the top of a text line, box or PDF page it would otherwise slice.
 * compute_note_pages runs this on the note's sheet size and turns each page into the preview's
 * boxes, resolving PDF slots to canvas rectangles.
 */
#include "src/export/paginate.h"

#include "src/export/text_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace tn::exporting {

namespace {

// Starting value for min/max searches, the "nothing found" test, and the unbounded left and right
// of plain pages.
constexpr double infinity = std::numeric_limits<double>::infinity();

bool blank(const std::string& text)
{
    // Empty text also counts as blank, since all_of holds on an empty range.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// One PDF page treated as a slide, plus the boxes and ids of the other objects assigned to it.
struct Slide {
    std::string id;
    uint32_t index = 0;
    Rect rect;
    std::vector<Rect> boxes;
    std::set<std::string> ids;
};

// Canvas extent of free boxes merged because they follow each other closely down the page.
struct Band {
    double left, top, right, bottom;
};

// The box an object claims in the slide way, or nothing when it claims none.
std::optional<Rect> slide_way_box(const note::CanvasObject& object)
{
    // A text object claims the span from its highest non-blank word line to its lowest, and is at
    // least 1 px wide. Text made only of blank words claims nothing.
    if (const auto* text = std::get_if<note::TextObject>(&object)) {
        double top = infinity, bottom = -infinity;
        for (const PlacedWord& word : layout_text_words(*text)) {
            if (blank(word.text))
                continue;
            auto [a, b] = word_line_span(word);
            top = std::min(top, a);
            bottom = std::max(bottom, b);
        }
        if (top == infinity)
            return std::nullopt;
        return Rect { text->x, top, std::max(text->width, 1.0), bottom - top };
    }
    if (std::holds_alternative<note::DrawingObject>(object)) {
        Rect b = canvas_object_bounds(object);
        // Drawings are padded by 4 px on every side.
        return Rect { b.x - 4, b.y - 4, b.w + 8, b.h + 8 };
    }
    if (std::holds_alternative<note::ImageObject>(object) || std::holds_alternative<note::FileObject>(object))
        return canvas_object_bounds(object);
    // Groups, PDFs and any other kind claim no box.
    return std::nullopt;
}

std::vector<ExportPage> plain_way(
    const note::NoteDocument& document, const std::optional<Rect>& bounds, double W, double H, double T)
{
    const auto& objects = document.canvas.objects.readable;
    // Without content bounds, the window starts at the origin, W − 80 wide and H − 121 high (at
    // least 1).
    double x0 = 0, y0 = 0, cw = W - 80, ch = std::max(H - 121, 1.0);
    if (bounds) {
        x0 = bounds->x;
        y0 = bounds->y;
        cw = bounds->w;
        ch = bounds->h;
    }
    // Content wider than the printable width W − 80 is shrunk, e.g. 1428 wide on a 794 sheet gives
    // scale 0.5; narrower content is never enlarged.
    double scale = cw > W - 80 ? (W - 80) / cw : 1;
    // On landscape sheets, the scale also shrinks so the tallest PDF page fits in H − 120: with H
    // 794 and a 1348-high page it becomes 674 / 1348 = 0.5.
    if (W > H) {
        double tallest = 0;
        for (const auto& [y, h] : pdf_page_spans(objects))
            tallest = std::max(tallest, h);
        if (tallest > 0 && H - 120 < scale * tallest)
            scale = (H - 120) / tallest;
    }
    // Dividing page room by scale gives canvas pixels; only the first page gives up T for the
    // title block.
    std::vector<double> tops = page_cuts(objects, y0, y0 + ch, (H - 80 - T) / scale, (H - 80) / scale, nullptr);
    std::vector<ExportPage> pages;
    for (size_t i = 0; i < tops.size(); ++i) {
        double bottom = i + 1 < tops.size() ? tops[i + 1] : y0 + ch;
        // Plain pages reach without limit to left and right, carry no filter and are not clipped.
        pages.push_back({ x0, -infinity, tops[i], infinity, bottom, scale, 0, 0, nullptr, false });
    }
    return pages;
}

} // namespace

bool is_landscape(const note::NoteDocument& document)
{
    const json::Value* value = document.canvas.kept.find("page_orientation");
    // Only the exact string "landscape" counts; a missing or non-string value means portrait.
    return value && value->is_string() && value->as_string() == "landscape";
}

std::pair<double, double> sheet_size(const note::NoteDocument& document)
{
    return is_landscape(document) ? std::pair { 1123.0, 794.0 } : std::pair { 794.0, 1123.0 };
}

std::vector<double> page_cuts(const std::vector<note::CanvasObject>& objects, double top, double bottom,
    double first_height, double height, const PageFilter* filter)
{
    // Lines hold [top, bottom] pairs, while boxes and slides hold (y, height). Hidden objects
    // never influence a break.
    std::set<std::string> hidden = hidden_object_ids(objects);
    std::vector<std::pair<double, double>> lines, boxes, slides; // [a, b] or (y, h)
    for (const note::CanvasObject& object : objects) {
        const std::string& id = object_id(object);
        if (hidden.count(id))
            continue;
        if (const auto* pdf = std::get_if<note::PdfObject>(&object)) {
            std::vector<PdfPageRect> rects = layout_pdf_pages(*pdf);
            for (size_t i = 0; i < rects.size(); ++i) {
                // With a filter, a PDF page counts only if its (id, index) slot is listed, and
                // every other object only if its id is.
                if (filter && !filter->pdf_slots.count({ id, static_cast<uint32_t>(i) }))
                    continue;
                slides.emplace_back(pdf->y + rects[i].y, rects[i].h);
            }
            continue;
        }
        if (filter && !filter->ids.count(id))
            continue;
        if (const auto* text = std::get_if<note::TextObject>(&object)) {
            for (const PlacedWord& word : layout_text_words(*text)) {
                if (!blank(word.text))
                    lines.push_back(word_line_span(word));
            }
        } else if (!std::holds_alternative<note::GroupObject>(object)) {
            Rect b = canvas_object_bounds(object);
            boxes.emplace_back(b.y, b.h);
        }
    }
    std::vector<double> cuts { top };
    double x = top, c = first_height;
    size_t appended = 0;
    // Stops once less than half a pixel remains or 200 cuts have been added, so at most 201 tops
    // come back.
    while (bottom - x > 0.5 && appended < 200) {
        double u = x + c;
        // A page that reaches within 0.5 px of the bottom is the last one and needs no cut.
        if (u >= bottom - 0.5)
            break;
        // A break moves up by at most 40% of the page height. With x 0 and c 1000, u is 1000 and
        // floor 600: a line over 980–1010 pulls the break to 980, while a line from 550 to 1010 is
        // cut through.
        double floor = u - 0.4 * c;
        double g = u;
        for (const auto& [a, b] : lines) {
            if (a < u && u < b && a >= floor)
                g = std::min(g, a);
        }
        for (const auto& [y, h] : boxes) {
            // Only boxes no taller than a page pull the break; a taller one would have to be cut
            // anyway.
            if (h <= c && y < u && u < y + h && y >= floor)
                g = std::min(g, y);
        }
        for (const auto& [y, h] : slides) {
            // PDF pages ignore the 40% floor and pull the break to their top, as long as that top
            // lies more than 1 px below this page's top.
            if (h <= c && y < u && u < y + h && y < g && y > x + 1)
                g = y;
        }
        // A break that would not advance past x + 1 falls back to the full page height, so the
        // loop always moves on.
        double next = g > x + 1 ? g : u;
        cuts.push_back(next);
        ++appended;
        x = next;
        // Pages after the first use the full height.
        c = height;
    }
    return cuts;
}

std::vector<ExportPage> paginate_note(const note::NoteDocument& document, double W, double H, bool title_block)
{
    const auto& objects = document.canvas.objects.readable;
    double T = title_block ? 40 : 0;
    std::set<std::string> hidden = hidden_object_ids(objects);
    std::optional<Rect> bounds = content_bounds(document);
    // A note with no content bounds is paginated the plain way with its default window.
    if (!bounds)
        return plain_way(document, bounds, W, H, T);

    std::vector<Slide> slides;
    auto band_filter = std::make_shared<PageFilter>();
    std::vector<Rect> free_boxes, pdf_boxes;
    for (const note::CanvasObject& object : objects) {
        const auto* pdf = std::get_if<note::PdfObject>(&object);
        if (!pdf || hidden.count(pdf->id))
            continue;
        std::vector<PdfPageRect> rects = layout_pdf_pages(*pdf);
        double widest = 0;
        for (const PdfPageRect& r : rects)
            widest = std::max(widest, r.w);
        // A PDF is a deck when its widest page is at least 55% of the content width and at least
        // 320 px, e.g. a 600 px page in 1000 px of content.
        bool deck = widest >= 0.55 * bounds->w && widest >= 320;
        for (size_t i = 0; i < rects.size(); ++i) {
            Rect rect { pdf->x + rects[i].x, pdf->y + rects[i].y, std::max(rects[i].w, 1.0),
                std::max(rects[i].h, 1.0) };
            if (deck) {
                slides.push_back({ pdf->id, static_cast<uint32_t>(i), rect, {}, {} });
            } else {
                // Pages of a non-deck PDF flow in bands: their slots join the band filter, and
                // pdf_boxes keeps them for band scaling.
                band_filter->pdf_slots.insert({ pdf->id, static_cast<uint32_t>(i) });
                free_boxes.push_back(rect);
                pdf_boxes.push_back(rect);
            }
        }
    }
    // Without a single deck page, the note is paginated the plain way inside its content bounds.
    if (slides.empty())
        return plain_way(document, bounds, W, H, T);

    for (const note::CanvasObject& object : objects) {
        if (hidden.count(object_id(object)) || std::holds_alternative<note::GroupObject>(object)
            || std::holds_alternative<note::PdfObject>(object))
            continue;
        std::optional<Rect> box = slide_way_box(object);
        if (!box)
            continue;
        Slide* winner = nullptr;
        double best = -infinity;
        for (Slide& slide : slides) {
            const Rect& s = slide.rect;
            // An object may overlap a slide grown by a margin of 4% of the slide's larger side,
            // but at least 24 px.
            double m = std::max(0.04 * std::max(s.w, s.h), 24.0);
            double ow = std::min(box->x + box->w, s.x + s.w + m) - std::max(box->x, s.x - m);
            double oh = std::min(box->y + box->h, s.y + s.h + m) - std::max(box->y, s.y - m);
            // The box must also lie wholly within the slide extended by 35% of its width and
            // height on each side.
            bool inside = box->x >= s.x - 0.35 * s.w && box->x + box->w <= s.x + s.w + 0.35 * s.w
                && box->y >= s.y - 0.35 * s.h && box->y + box->h <= s.y + s.h + 0.35 * s.h;
            if (ow < 0 || oh < 0 || !inside)
                continue;
            // The slide with the largest overlap area wins; on equal areas the earlier slide keeps
            // it.
            if (ow * oh > best) {
                best = ow * oh;
                winner = &slide;
            }
        }
        if (winner) {
            winner->boxes.push_back(*box);
            winner->ids.insert(object_id(object));
        } else {
            // Objects near no slide are laid out in bands.
            band_filter->ids.insert(object_id(object));
            free_boxes.push_back(*box);
        }
    }

    std::stable_sort(free_boxes.begin(), free_boxes.end(), [](const Rect& a, const Rect& b) { return a.y < b.y; });
    std::vector<Band> bands;
    for (const Rect& box : free_boxes) {
        // A box starting no more than 24 px below the current band's bottom joins it. With a
        // bottom at 500, a box at 520 joins, while one at 530 opens a new band.
        if (!bands.empty() && bands.back().bottom + 24 >= box.y) {
            Band& band = bands.back();
            band.left = std::min(band.left, box.x);
            band.right = std::max(band.right, box.x + box.w);
            band.bottom = std::max(band.bottom, box.y + box.h);
        } else {
            bands.push_back({ box.x, box.y, box.x + box.w, box.y + box.h });
        }
    }

    struct Item {
        double key_y, key_x;
        const Slide* slide;
        const Band* band;
    };
    std::vector<Item> items;
    for (const Slide& slide : slides)
        items.push_back({ slide.rect.y, slide.rect.x, &slide, nullptr });
    for (const Band& band : bands)
        items.push_back({ band.top, band.left, nullptr, &band });
    std::stable_sort(items.begin(), items.end(),
        [](const Item& a, const Item& b) { return a.key_y != b.key_y ? a.key_y < b.key_y : a.key_x < b.key_x; });

    std::vector<ExportPage> pages;
    for (const Item& item : items) {
        // Only the first page overall loses T to the title block.
        bool first = pages.empty();
        if (item.band) {
            const Band& band = *item.band;
            double tallest = 0;
            for (const Rect& box : pdf_boxes) {
                // Finds the tallest non-deck PDF page lying wholly inside the band.
                if (box.y >= band.top - 0.5 && box.y + box.h <= band.bottom + 0.5)
                    tallest = std::max(tallest, box.h);
            }
            // The band fits the printable width without enlarging, then shrinks further if its
            // tallest PDF page would not fit on one page.
            double scale = std::min((W - 80) / std::max(band.right - band.left, 1.0), 1.0);
            if (tallest > 0 && H - 80 - T < scale * tallest)
                scale = (H - 80 - T) / tallest;
            // The band filter confines break decisions to objects that belong to bands.
            std::vector<double> tops = page_cuts(objects, band.top, band.bottom, (H - 80 - (first ? T : 0)) / scale,
                (H - 80) / scale, band_filter.get());
            for (size_t i = 0; i < tops.size(); ++i) {
                double bottom = i + 1 < tops.size() ? tops[i + 1] : band.bottom;
                // Every band page shares the one band filter and is clipped to the band's width.
                pages.push_back({ band.left, band.left, tops[i], band.right, bottom, scale, 0, 0, band_filter, true });
            }
            continue;
        }
        const Slide& slide = *item.slide;
        double left = slide.rect.x, top = slide.rect.y;
        double right = slide.rect.x + slide.rect.w, bottom = slide.rect.y + slide.rect.h;
        for (const Rect& box : slide.boxes) {
            left = std::min(left, box.x);
            top = std::min(top, box.y);
            right = std::max(right, box.x + box.w);
            bottom = std::max(bottom, box.y + box.h);
        }
        double room_w = W - 80, room_h = H - 80 - (first ? T : 0);
        // A slide page fits its window, the slide grown to cover its assigned boxes, into the room
        // both ways and may enlarge. For example, 1000 × 562.5 in 714 × 1003 gives scale 0.714 and
        // a vertical offset of (1003 − 401.6) / 2 ≈ 300.7, which centres it.
        double scale = std::min(room_w / (right - left), room_h / (bottom - top));
        auto filter = std::make_shared<PageFilter>();
        filter->ids = slide.ids;
        filter->pdf_slots.insert({ slide.id, slide.index });
        pages.push_back({ left, left, top, right, bottom, scale, (room_w - scale * (right - left)) / 2,
            (room_h - scale * (bottom - top)) / 2, filter, true });
    }
    return pages;
}

std::vector<app::PdfPageBox> compute_note_pages(const note::NoteDocument& document, bool title_block)
{
    auto [W, H] = sheet_size(document);
    // Every PDF page's canvas rectangle by slot, including pages of hidden PDFs and without the 1
    // px floor used in paginate_note.
    std::map<std::pair<std::string, uint32_t>, Rect> slot_table;
    for (const note::CanvasObject& object : document.canvas.objects.readable) {
        const auto* pdf = std::get_if<note::PdfObject>(&object);
        if (!pdf)
            continue;
        std::vector<PdfPageRect> rects = layout_pdf_pages(*pdf);
        for (size_t i = 0; i < rects.size(); ++i) {
            slot_table[{ pdf->id, static_cast<uint32_t>(i) }]
                = Rect { pdf->x + rects[i].x, pdf->y + rects[i].y, rects[i].w, rects[i].h };
        }
    }
    std::vector<app::PdfPageBox> boxes;
    for (const ExportPage& page : paginate_note(document, W, H, title_block)) {
        app::PdfPageBox box;
        box.x = page.x;
        box.y = page.top;
        // Clipped pages are as wide as their window. Plain pages, which have no horizontal bounds,
        // take the printable width converted to canvas pixels.
        box.w = page.clip ? page.right - page.left : (W - 80) / page.scale;
        box.h = std::max(page.bottom - page.top, 1.0);
        box.scale = page.scale;
        box.ox = page.ox;
        box.oy = page.oy;
        box.clip = page.clip;
        if (page.filter) {
            box.ids = std::vector<std::string>(page.filter->ids.begin(), page.filter->ids.end());
            std::vector<app::PdfSlot> slots;
            for (const auto& slot : page.filter->pdf_slots) {
                auto it = slot_table.find(slot);
                // A slot with no rectangle in the table is dropped.
                if (it != slot_table.end())
                    slots.push_back({ it->second.x, it->second.y, it->second.w, it->second.h });
            }
            box.pdf_slots = std::move(slots);
        }
        boxes.push_back(std::move(box));
    }
    return boxes;
}

} // namespace tn::exporting
