/*
 * Turns note.json text into parsed canvas objects and note documents for the export tests, marking
 * the current test failed with the JSON or the reader's error when parsing fails.
 */
#pragma once

// Canvas objects and notes for export tests, written as note.json text.

#include "records/json/reader.h"
#include "records/note/canvas_object.h"
#include "records/note/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tn::exporting::testing {

inline note::CanvasObject object_from(const std::string& json)
{
    auto value = json::parse(json);
    EXPECT_TRUE(value.is_ok()) << json;
    auto object = note::read_canvas_object(value.value());
    EXPECT_TRUE(object.is_ok()) << (object.is_ok() ? "" : object.error().text()) << " in " << json;
    return object.release_value();
}

// Builds one text object with a single paragraph; runs is spliced in raw as its run list and
// numbers are written with std::to_string.
inline std::string text_json(const std::string& id, double x, double y, double width, const std::string& runs)
{
    return R"({"type":"text","id":")" + id + R"(","x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y)
        + R"(,"z":0,"width":)" + std::to_string(width) + R"(,"blocks":[{"kind":"p","runs":[)" + runs + "]}]}";
}

// canvas_extra goes just before "objects", so it must end with a comma, as the page orientation
// cases pass it.
inline note::NoteDocument document_from(const std::string& objects, const std::string& canvas_extra = "")
{
    std::string text = R"({"format":"tessarine-note","version":1,"meta":{"created":"2026-01-05T09:00:00.000Z",)"
                       R"("modified":"2026-01-05T09:00:00.000Z","app_version":"1"},"canvas":{)"
        + canvas_extra + R"("objects":[)" + objects + "]}}";
    auto document = note::read_note_document(text);
    EXPECT_TRUE(document.is_ok()) << (document.is_ok() ? "" : document.error().text());
    return document.release_value();
}

} // namespace tn::exporting::testing
