// The DevTools adapter on WebKitGTK views, in-process. Scripts run in the
// page's main world through WebKit's script calls; input is synthesised as
// GDK events (devtools_input.cpp); files are read here, on the caller's
// thread, and handed to the page as File objects; screenshots come from the
// view's snapshot. Every answer has the protocol's own shape.

#include "records/json/reader.h"
#include "records/json/writer.h"
#include "records/text/base64.h"
#include "src/platform/linux/main_loop.h"
#include "src/platform/linux/webkit_views_impl.h"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace tn::platform::linux_desktop {

namespace {

// Error text for any malformed request parameter; kDragScript returns the same words from the page
// side for an unknown drag type.
constexpr const char* kInvalid = "Invalid parameters";

// Turns a page value into the protocol's remote object. Objects asked for
// by reference go into the page-side table, which keeps the newest 256.
constexpr const char* kShapeScript = R"JS(
const __tnShape = (value, byValue) => {
  const type = typeof value;
  if (type === "undefined") return { type };
  if (value === null) return { type: "object", subtype: "null", value: null };
  if (type === "number") {
    if (!Number.isFinite(value) || Object.is(value, -0))
      return { type, unserializableValue: Object.is(value, -0) ? "-0" : String(value), description: String(value) };
    return { type, value, description: String(value) };
  }
  if (type === "string" || type === "boolean") return { type, value };
  if (type === "bigint") return { type, unserializableValue: value + "n", description: value + "n" };
  const shaped = { type };
  if (type === "object" || type === "function") {
    shaped.className = (value.constructor && value.constructor.name) || "Object";
    if (Array.isArray(value)) shaped.subtype = "array";
    else if (typeof Node !== "undefined" && value instanceof Node) shaped.subtype = "node";
    else if (value instanceof Error) shaped.subtype = "error";
    else if (value instanceof Promise) shaped.subtype = "promise";
    shaped.description = value instanceof Error ? String(value.stack || value) : shaped.className;
  } else {
    shaped.description = String(value);
  }
  if (byValue) {
    const text = JSON.stringify(value);
    shaped.value = text === undefined ? {} : JSON.parse(text);
    return shaped;
  }
  let table = window[__tnTableName];
  if (!table) {
    table = new Map();
    Object.defineProperty(window, __tnTableName, { value: table, enumerable: false });
  }
  table.next = (table.next || 0) + 1;
  shaped.objectId = "tn-" + table.next;
  table.set(shaped.objectId, value);
  while (table.size > 256) table.delete(table.keys().next().value);
  return shaped;
};
)JS";

// The bytes of a staged file, decoded in the page.
constexpr const char* kBytesScript = R"JS(
const __tnBytes = (b64) => {
  const text = atob(b64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
};
)JS";

// Declares the page-side table name as a constant for the scripts that follow it in the same
// function body. The name is written as a JSON string, which the script reads as a quoted string
// literal.
std::string table_line(const std::string& table)
{
    return "const __tnTableName = " + json::write_compact(json::Value(table)) + ";\n";
}

// Builds the body of an async function that the view calls. It returns JSON text in one of three
// shapes: {result}, {thrown} or {protocolError}. For example, expression "1+1" with byValue set
// returns {"result":{"type":"number","value":2,"description":"2"}}.
std::string evaluate_body(const std::string& expression, bool await_promise, bool by_value, const std::string& table)
{
    std::string body = table_line(table) + kShapeScript;
    // The closing parenthesis goes on its own line so that a trailing // comment in the expression
    // cannot swallow it.
    body += "let __tnValue;\ntry {\n__tnValue = (" + expression + "\n);\n";
    // Only thenables are awaited. A rejected promise throws here and lands in the catch below as a
    // thrown value.
    if (await_promise)
        body += "if (__tnValue && typeof __tnValue.then === \"function\") __tnValue = await __tnValue;\n";
    // Anything thrown while evaluating or awaiting is shaped by reference, so the error object
    // gets an objectId in the table.
    body += "} catch (__tnError) {\nreturn JSON.stringify({ thrown: __tnShape(__tnError, false) });\n}\n";
    // Shaping runs in its own try. JSON.stringify throws on a cyclic value under byValue, and that
    // becomes a protocolError, which protocol_answer turns into a failed call.
    body += "try {\nreturn JSON.stringify({ result: __tnShape(__tnValue, " + std::string(by_value ? "true" : "false")
        + ") });\n} catch (__tnError) {\nreturn JSON.stringify({ protocolError: \"Object couldn't be returned by "
          "value\" });\n}\n";
    return body;
}

// Wraps a shaped exception as the protocol's exceptionDetails. The id is fixed at 1 and the line
// and column at 0.
json::Value exception_details(const json::Value& exception, const std::string& text)
{
    json::Object details;
    details.set("exceptionId", json::Value(1));
    details.set("text", json::Value(text));
    details.set("lineNumber", json::Value(0));
    details.set("columnNumber", json::Value(0));
    details.set("exception", exception);
    return json::Value(std::move(details));
}

// The page's answer (JSON text from our wrapper) as the protocol's result.
Result<json::Value> protocol_answer(const std::string& text)
{
    // Text that is not JSON, such as the empty string from a script that returned nothing, fails
    // here with the parser's error.
    auto parsed = json::parse(text);
    if (!parsed)
        return parsed.release_error();
    json::Value& value = parsed.value();
    // A protocolError becomes an error of the call. A non-string value falls back to a generic
    // message.
    if (const json::Value* error = value.find("protocolError"))
        return Error(error->is_string() ? error->as_string() : "the page refused the call");
    // A thrown value appears twice: as the result and as the exception inside exceptionDetails.
    if (const json::Value* thrown = value.find("thrown")) {
        json::Object answer;
        answer.set("result", *thrown);
        answer.set("exceptionDetails", exception_details(*thrown, "Uncaught"));
        return json::Value(std::move(answer));
    }
    // Any other answer is passed on as the page produced it, result key included.
    return value;
}

// A script that could not run at all (a syntax error, a page gone): the
// protocol reports it as an exception of the evaluation.
json::Value failed_evaluation(const std::string& message)
{
    // This remote object has no objectId, because no page value stands behind it.
    json::Object exception;
    exception.set("type", json::Value("object"));
    exception.set("subtype", json::Value("error"));
    exception.set("className", json::Value("Error"));
    exception.set("description", json::Value(message));
    json::Object answer;
    answer.set("result", json::Value(exception));
    answer.set("exceptionDetails", exception_details(json::Value(std::move(exception)), message));
    return json::Value(std::move(answer));
}

// Carries the callback across the async script call. run_script releases it into the call's user
// data, and on_script_done takes it back.
struct ScriptJob {
    DevTools::Done done;
    bool evaluation = false; // a failure to run is an exception, not a protocol error
};

// Completion of run_script on the main loop. It turns WebKit's result into exactly one call of the
// job's done.
void on_script_done(GObject* source, GAsyncResult* result, gpointer data)
{
    // Taking ownership first frees the job on every return path below.
    std::unique_ptr<ScriptJob> job(static_cast<ScriptJob*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        // A null value with no GError still answers, with a fixed message.
        std::string message = error ? error->message : "the script did not run";
        if (error)
            g_error_free(error);
        // For Runtime.evaluate the failure is reported as a thrown exception of the evaluation.
        // For the file scripts it is a protocol error.
        if (job->evaluation)
            job->done(failed_evaluation(message));
        else
            job->done(Error(message));
        return;
    }
    // Each body returns a JSON.stringify string, so this is that JSON text. If null, the empty
    // answer fails to parse in protocol_answer.
    char* text = jsc_value_to_string(value);
    std::string answer = text ? text : "";
    g_free(text);
    g_object_unref(value);
    job->done(protocol_answer(answer));
}

// Each key of the a{sv} arguments becomes a variable in the body, which is how the file scripts
// see `request`. Pass nullptr when the body needs none.
void run_script(WebKitWebView* view, const std::string& body, GVariant* arguments, std::unique_ptr<ScriptJob> job)
{
    // Length -1 means the body is NUL-terminated. The null world name runs the body in the page's
    // default world. The source URI and cancellable are left unset.
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, arguments, nullptr, nullptr, nullptr, on_script_done, job.release());
}

// Staged files only: regular files inside the staging folder, links
// resolved. Read here, off the main loop, when `read` is set.
struct StagedFile {
    // Last component of the resolved path, so a link hands over its target's name.
    std::string name;
    // MIME type guessed by mime_of from that name.
    std::string type;
    // Base64 of the file's bytes. It stays empty when the file was not read.
    std::string b64;
};

// Matches the ending case-insensitively, so "Report.PDF" gives application/pdf. The name must be
// longer than the ending, so a file called just ".pdf" gets application/octet-stream.
std::string mime_of(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<const char*, const char*> kTypes[] = { { ".pdf", "application/pdf" },
        { ".png", "image/png" }, { ".jpg", "image/jpeg" }, { ".jpeg", "image/jpeg" }, { ".webp", "image/webp" },
        { ".gif", "image/gif" }, { ".md", "text/markdown" }, { ".txt", "text/plain" } };
    for (const auto& [ending, type] : kTypes)
        if (lower.size() > std::strlen(ending) && lower.ends_with(ending))
            return type;
    return "application/octet-stream";
}

// Checks every listed path, and one bad entry refuses the whole list, so the page never gets some
// of the files. With read set, it also loads each file's bytes as Base64.
Result<std::vector<StagedFile>> staged_files(const json::Value* list, const std::filesystem::path& root, bool read)
{
    if (!list || !list->is_array())
        return Error(kInvalid);
    std::error_code error;
    // Resolves links in the staging root too, so both sides of the prefix test below are in
    // resolved form.
    std::filesystem::path allowed = std::filesystem::weakly_canonical(root, error).lexically_normal();
    // A root written with a trailing slash normalises to an empty last element. For example
    // "/srv/stage/" becomes "/srv/stage", so the element comparison need not match an empty
    // element.
    if (!allowed.has_filename())
        allowed = allowed.parent_path();
    std::vector<StagedFile> files;
    for (const json::Value& item : list->as_array()) {
        if (!item.is_string())
            return Error(kInvalid);
        const std::string& path = item.as_string();
        auto refused
            = [&] { return Error(path + " is not a file Tessarine prepared, so it was not handed to the page."); };
        std::filesystem::path resolved = std::filesystem::canonical(path, error);
        struct stat info { };
        // An empty staging root refuses everything. stat then keeps only regular files, so folders
        // and devices are refused.
        if (error || root.empty() || ::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return refused();
        // Compares path elements, not characters: root "/srv/stage" against "/srv/stage2/a"
        // differs at "stage" versus "stage2" and is refused. A plain string prefix test would have
        // passed it.
        auto [end, inside] = std::mismatch(allowed.begin(), allowed.end(), resolved.begin(), resolved.end());
        if (end != allowed.end() || resolved == allowed)
            return refused();
        StagedFile file { resolved.filename().string(), mime_of(resolved.filename().string()), "" };
        // Drag moves skip reading, since they carry names and types only.
        if (read) {
            std::ifstream in(resolved, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            // The copy reads through the buffer directly, so `in` keeps the state left by opening
            // it. A file that could not be opened is reported here.
            if (!in && !in.eof())
                return Error("the file " + path + " could not be read");
            file.b64 = text::base64_encode(bytes.str());
        }
        files.push_back(std::move(file));
    }
    return files;
}

// Gives the list the {name, type, b64} entries that both page scripts read as r.files.
json::Value files_value(const std::vector<StagedFile>& files)
{
    json::Array list;
    for (const StagedFile& file : files) {
        json::Object entry;
        entry.set("name", json::Value(file.name));
        entry.set("type", json::Value(file.type));
        entry.set("b64", json::Value(file.b64));
        list.emplace_back(std::move(entry));
    }
    return json::Value(std::move(list));
}

// Builds the single "request" argument holding the request as compact JSON text, which each script
// parses with JSON.parse.
GVariant* request_argument(const json::Value& request)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&builder, "{sv}", "request", g_variant_new_string(json::write_compact(request).c_str()));
    return g_variant_builder_end(&builder);
}

// The objectId must come from an earlier by-reference result that is still among the newest 256
// entries in the page's table. The script sets the files, then fires input and then change, as a
// user's choice would.
constexpr const char* kSetFilesScript = R"JS(
const r = JSON.parse(request);
const table = window[__tnTableName];
const input = table && table.get(r.objectId);
if (!input) return JSON.stringify({ protocolError: "Could not find object with given id" });
if (!(input instanceof HTMLInputElement) || input.type !== "file")
  return JSON.stringify({ protocolError: "Node is not a file input element" });
const transfer = new DataTransfer();
for (const f of r.files) transfer.items.add(new File([__tnBytes(f.b64)], f.name, { type: f.type }));
input.files = transfer.files;
input.dispatchEvent(new Event("input", { bubbles: true, composed: true }));
input.dispatchEvent(new Event("change", { bubbles: true }));
return JSON.stringify({ result: {} });
)JS";

// A drag carries the files' names and types while it moves and their bytes
// only when dropped, as a browser's own drag does.
constexpr const char* kDragScript = R"JS(
const r = JSON.parse(request);
const names = { dragEnter: "dragenter", dragOver: "dragover", drop: "drop", dragCancel: "dragleave" };
const name = names[r.type];
if (!name) return JSON.stringify({ protocolError: "Invalid parameters" });
const target = document.elementFromPoint(r.x, r.y) || document.body || document.documentElement;
const transfer = new DataTransfer();
for (const f of r.files)
  transfer.items.add(new File([r.type === "drop" ? __tnBytes(f.b64) : new Uint8Array(0)], f.name, { type: f.type }));
const event = new DragEvent(name, {
  bubbles: true, cancelable: true, composed: true, clientX: r.x, clientY: r.y, dataTransfer: transfer,
});
target.dispatchEvent(event);
return JSON.stringify({ result: {} });
)JS";

// The visible page, cut to the clip and scaled, as PNG or JPEG in Base64.
struct ShotJob {
    // Called once, from on_snapshot.
    DevTools::Done done;
    // Either "png" or "jpeg"; shot_job refuses anything else.
    std::string format;
    // JPEG quality only. It is clamped to 0..100 when encoding.
    int quality = 80;
    std::optional<std::array<double, 5>> clip; // x, y, width, height, scale
};

// Cairo's stream writer: appends each chunk to the std::string passed as the closure.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Works in logical pixels. Without a clip it takes the whole snapshot at its device scale, so a
// 2400×1600 surface at scale 2 gives 1200×800 and then a 2400×1600 output. A clip {100, 50, 300,
// 200, scale 1.5} gives a 450×300 output drawn from x 100, y 50.
Result<std::string> encode_shot(cairo_surface_t* shot, const ShotJob& job)
{
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(shot, &sx, &sy);
    double x = 0, y = 0, scale = sx;
    double width = cairo_image_surface_get_width(shot) / sx;
    double height = cairo_image_surface_get_height(shot) / sy;
    if (job.clip) {
        x = (*job.clip)[0];
        y = (*job.clip)[1];
        width = (*job.clip)[2];
        height = (*job.clip)[3];
        scale = (*job.clip)[4];
    }
    // The floor of 1 keeps the output surface non-empty when a tiny clip times its scale rounds to
    // 0.
    int out_width = std::max(1, static_cast<int>(std::lround(width * scale)));
    int out_height = std::max(1, static_cast<int>(std::lround(height * scale)));
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out_width, out_height);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, scale, scale);
    // The negative offset moves the clip's corner to the origin. Cairo honours the snapshot's
    // device scale, so x and y are logical pixels.
    cairo_set_source_surface(cr, shot, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    std::string bytes;
    // Starts as the failure, so every encoding path that does not succeed returns it.
    Result<std::string> encoded = Error("the picture could not be encoded");
    if (job.format == "png") {
        if (cairo_surface_write_to_png_stream(out, append_bytes, &bytes) == CAIRO_STATUS_SUCCESS)
            encoded = text::base64_encode(bytes);
    } else {
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(out, 0, 0, out_width, out_height);
        gchar* buffer = nullptr;
        gsize size = 0;
        // gdk-pixbuf takes the quality option as text.
        std::string quality = std::to_string(std::clamp(job.quality, 0, 100));
        if (pixbuf
            && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", quality.c_str(), nullptr))
            encoded = text::base64_encode(std::string(buffer, size));
        g_free(buffer);
        if (pixbuf)
            g_object_unref(pixbuf);
    }
    cairo_surface_destroy(out);
    return encoded;
}

void on_snapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    // Owns the job from here, so it is freed on every path.
    std::unique_ptr<ShotJob> job(static_cast<ShotJob*>(data));
    GError* error = nullptr;
    cairo_surface_t* shot = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!shot) {
        job->done(Error(error ? error->message : "the page could not be captured"));
        if (error)
            g_error_free(error);
        return;
    }
    // The snapshot surface is released whether or not encoding worked.
    auto encoded = encode_shot(shot, *job);
    cairo_surface_destroy(shot);
    if (!encoded) {
        job->done(encoded.release_error());
        return;
    }
    json::Object answer;
    answer.set("data", json::Value(encoded.release_value()));
    job->done(json::Value(std::move(answer)));
}

// Format defaults to png, and a non-numeric quality is ignored. A clip needs all five finite
// numbers, with width, height and scale above 0; x and y may be negative. A clip missing "scale"
// gives Invalid parameters.
Result<std::unique_ptr<ShotJob>> shot_job(const json::Value& params)
{
    auto job = std::make_unique<ShotJob>();
    const json::Value* format = params.find("format");
    job->format = format && format->is_string() ? format->as_string() : "png";
    if (job->format != "png" && job->format != "jpeg")
        return Error("Unsupported image format: " + job->format);
    if (const json::Value* quality = params.find("quality"); quality && quality->is_number())
        job->quality = static_cast<int>(quality->as_number());
    if (const json::Value* clip = params.find("clip"); clip && clip->is_object()) {
        std::array<double, 5> values {};
        const char* keys[] = { "x", "y", "width", "height", "scale" };
        for (int i = 0; i < 5; ++i) {
            const json::Value* value = clip->find(keys[i]);
            if (!value || !value->is_number() || !std::isfinite(value->as_number()))
                return Error(kInvalid);
            values[i] = value->as_number();
        }
        if (values[2] <= 0 || values[3] <= 0 || values[4] <= 0)
            return Error(kInvalid);
        job->clip = values;
    }
    return job;
}

} // namespace

// Validates and prepares each request on the caller's thread, file reads included. It posts only
// the view lookup and the WebKit call to the main loop, where the answer arrives through done.
void WebKitViews::call(std::string_view label, std::string method, std::string params_json, Done done)
{
    // Parameters must be a JSON object; "[]" or broken text is refused at once.
    auto parsed = json::parse(params_json);
    if (!parsed || !parsed->is_object()) {
        done(Error(kInvalid));
        return;
    }
    json::Value params = parsed.release_value();
    // Keeps these views alive until the posted work runs on the main loop.
    auto self = shared_from_this();
    // Copied, because the label's view may not outlive this call.
    std::string target(label);

    if (method == "Runtime.evaluate") {
        const json::Value* expression = params.find("expression");
        if (!expression || !expression->is_string()) {
            done(Error(kInvalid));
            return;
        }
        auto flag = [&](const char* key) {
            const json::Value* value = params.find(key);
            return value && value->is_bool() && value->as_bool();
        };
        std::string body
            = evaluate_body(expression->as_string(), flag("awaitPromise"), flag("returnByValue"), m_object_table);
        post_to_main([self, target, body, done = std::move(done)]() mutable {
            // The page is looked up by label when the posted work runs, not when it is queued.
            if (WebKitWebView* view = self->page(target))
                run_script(view, body, nullptr, std::make_unique<ScriptJob>(ScriptJob { std::move(done), true }));
        });
        return;
    }
    if (method == "DOM.setFileInputFiles" || method == "Input.dispatchDragEvent") {
        bool drag = method == "Input.dispatchDragEvent";
        const json::Value* data = drag ? params.find("data") : nullptr;
        // A drag takes its files from data.files. setFileInputFiles takes them from the top-level
        // files.
        const json::Value* list = drag ? (data ? data->find("files") : nullptr) : params.find("files");
        const json::Value* type = params.find("type");
        // Bytes are read for setFileInputFiles and for a drop. dragEnter, dragOver and dragCancel
        // send names and types with empty b64.
        bool read = !drag || (type && type->is_string() && type->as_string() == "drop");
        auto files = staged_files(list, m_setup.staging_root, read);
        if (!files) {
            done(files.release_error());
            return;
        }
        json::Object request;
        request.set("files", files_value(files.value()));
        if (drag) {
            // type must be a string and x and y numbers. The page script refuses a type outside
            // its four known names.
            for (const char* key : { "type", "x", "y" }) {
                const json::Value* value = params.find(key);
                if (!value || (std::string_view(key) == "type" ? !value->is_string() : !value->is_number())) {
                    done(Error(kInvalid));
                    return;
                }
                request.set(key, *value);
            }
        } else {
            const json::Value* object_id = params.find("objectId");
            if (!object_id || !object_id->is_string()) {
                done(Error(kInvalid));
                return;
            }
            request.set("objectId", *object_id);
        }
        // The table name and the byte decoder come first, so both page scripts can use them.
        std::string body = table_line(m_object_table) + kBytesScript + (drag ? kDragScript : kSetFilesScript);
        json::Value request_value(std::move(request));
        post_to_main([self, target, body, request_value, done = std::move(done)]() mutable {
            if (WebKitWebView* view = self->page(target))
                run_script(view, body, request_argument(request_value),
                    std::make_unique<ScriptJob>(ScriptJob { std::move(done), false }));
        });
        return;
    }
    // The parameters go whole to the GDK input helpers. done gets an empty object or their error.
    if (method == "Input.dispatchMouseEvent" || method == "Input.dispatchKeyEvent") {
        bool mouse = method == "Input.dispatchMouseEvent";
        post_to_main([self, target, params, mouse, done = std::move(done)]() mutable {
            WebKitWebView* view = self->page(target);
            if (!view)
                return;
            auto sent = mouse ? dispatch_mouse_event(view, params) : dispatch_key_event(view, params);
            done(sent ? Result<json::Value>(json::Value(json::Object())) : Result<json::Value>(sent.release_error()));
        });
        return;
    }
    if (method == "Page.captureScreenshot") {
        auto job = shot_job(params);
        if (!job) {
            done(job.release_error());
            return;
        }
        job.value()->done = std::move(done);
        std::shared_ptr<ShotJob> shared(job.release_value().release());
        post_to_main([self, target, shared]() mutable {
            WebKitWebView* view = self->page(target);
            if (!view)
                return;
            auto* owned = new ShotJob(std::move(*shared));
            webkit_web_view_get_snapshot(
                view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, on_snapshot, owned);
        });
        return;
    }
    // Any other method is answered with the not-found text for that method.
    done(Error(devtools_method_not_found_text(method)));
}

} // namespace tn::platform::linux_desktop
