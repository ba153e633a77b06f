/*
 * Reads and writes canvas objects through the "type"-tagged family codec, and splits a list of
 * values into objects that read and values kept unchanged because they did not. CanvasObjectsCodec
 * writes the readable objects first and then the unreadable values, so a canvas that mixed the two
 * comes back in a different order.
 */
#include "records/note/canvas_object.h"

#include "records/json/record_io.h"

namespace tn::note {

Result<CanvasObject> read_canvas_object(const json::Value& value)
{
    return json::decode_value<json::Tagged<CanvasObject>>(value);
}

json::Value canvas_object_to_value(const CanvasObject& object)
{
    return json::tagged_to_value(object);
}

std::vector<json::Value> canvas_objects_to_values(const std::vector<CanvasObject>& objects)
{
    std::vector<json::Value> values;
    values.reserve(objects.size());
    for (const auto& object : objects)
        values.push_back(canvas_object_to_value(object));
    return values;
}

void add_canvas_object(CanvasObjects& objects, json::Value value)
{
    // read_canvas_object only reads `value`, so on failure the whole original value is moved into
    // the unreadable list.
    auto object = read_canvas_object(value);
    if (object.is_ok())
        objects.readable.push_back(object.release_value());
    else
        objects.unreadable.push_back(std::move(value));
}

CanvasObjects split_canvas_objects(std::vector<json::Value> values)
{
    CanvasObjects objects;
    objects.readable.reserve(values.size());
    for (auto& value : values)
        add_canvas_object(objects, std::move(value));
    return objects;
}

void CanvasObjectsCodec::write(json::Writer& writer, const CanvasObjects& objects)
{
    writer.begin_array();
    for (const auto& object : objects.readable)
        writer.value(canvas_object_to_value(object));
    for (const auto& value : objects.unreadable)
        writer.value(value);
    writer.end_array();
}

json::Value CanvasObjectsCodec::to_value(const CanvasObjects& objects)
{
    // Same order as write: readable objects first, then unreadable values.
    json::Array values = canvas_objects_to_values(objects.readable);
    values.insert(values.end(), objects.unreadable.begin(), objects.unreadable.end());
    return values;
}

} // namespace tn::note
