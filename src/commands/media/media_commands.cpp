// The media commands: bytes, clipboard pictures and chosen files into the
// media store, media out to a chosen file or opened through a private copy,
// and GIF search and fetch. Each does its work on the blocking pool.

#include "config/gif_service.h"
#include "records/app/answers.h"
#include "records/small.h"
#include "src/attachments/attachments.h"
#include "src/commands/blocking_pool.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/gif/gif.h"

#include <filesystem>

namespace tn::commands {

namespace {

// An error passes through untouched; a stored item is written by write_stored_media and sent as
// that text, keeping its member order.
Result<Reply> stored_answer(Result<StoredMedia> stored)
{
    if (stored.is_error())
        return stored.release_error();
    return answer_json_text(write_stored_media(stored.value()));
}

Result<Reply> media_put(CommandContext& context)
{
    // The request body must hold the Bytes alternative; any other body is refused before size or
    // header are looked at.
    const Bytes* bytes = std::get_if<Bytes>(&context.request.body);
    if (!bytes)
        return Error("expected bytes");
    // The size is checked against attachments::kMediaLimit before any pool work, so an oversized
    // body is never stored.
    if (bytes->size() > attachments::kMediaLimit)
        return Error("file-too-large");
    std::string extension = attachments::media_put_extension(context.request.header("x-ext"));
    // The task reads the bytes through a pointer into the request body; this holds because
    // on_blocking_pool hands back its Result before this command returns, while the request is
    // still alive.
    return stored_answer(on_blocking_pool([bytes, extension] {
        std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return attachments::media_put_task(view, extension);
    }));
}

Result<Reply> clipboard_image(CommandContext&)
{
    // The same steps as stored_answer, written out inline.
    auto stored = on_blocking_pool([] { return attachments::clipboard_image_task(); });
    if (stored.is_error())
        return stored.release_error();
    return answer_json_text(write_stored_media(stored.value()));
}

Result<Reply> media_import(CommandContext& context)
{
    std::filesystem::path path = context.args.string("path");
    return stored_answer(on_blocking_pool([path] { return attachments::import_media_path(path); }));
}

Result<json::Value> media_save_as(CommandContext& context)
{
    std::string key = context.args.string("key");
    std::filesystem::path dest = context.args.string("dest");
    // Only an error matters here; the task's success value is dropped and the answer is null.
    TRY(on_blocking_pool([key, dest] { return attachments::media_save_as_task(key, dest); }));
    return json::Value();
}

Result<json::Value> media_open(CommandContext& context)
{
    std::string key = context.args.string("key");
    std::string name = context.args.string("name");
    auto how = TRY(on_blocking_pool([key, name] { return attachments::open_attachment_files(key, name); }));
    json::Object answer;
    // OpenHow::Opened is answered as "opened", and every other value as "shown".
    answer.set("how", json::Value(how == attachments::OpenHow::Opened ? "opened" : "shown"));
    return json::Value(std::move(answer));
}

// A synchronous command whose request runs on the blocking pool and answers
// through the same responder, so a slow service never holds the main loop.
Result<Reply> gif_search(CommandContext& context)
{
    std::string query = context.args.string("query");
    std::shared_ptr<Responder> responder = context.request.responder;
    // Both callbacks hold their own copy of the shared responder, so it stays alive until one of
    // them answers, whether the work finishes or the spawn reports a failure.
    runtime::Runtime::process().spawn(
        [query, responder] {
            auto results = gif::gif_search(query, config::gif_service(), *gif::http_client());
            // A search result is sent as record text; a search error goes back as an error answer
            // carrying its text.
            responder->respond(results ? Answer::reply(Reply::json_text(app::write_answer(results.value())))
                                       : Answer::error(results.error().text()));
        },
        [responder](std::string failure) { responder->respond(Answer::error(failure)); });
    // The command returns at once, and its real answer comes later through the responder.
    return Reply::deferred();
}

Result<Reply> gif_fetch(CommandContext& context)
{
    std::string url = context.args.string("url");
    // The download runs on the blocking pool, and its stored media is answered through
    // stored_answer like the other imports.
    return stored_answer(
        on_blocking_pool([url] { return gif::download_gif(url, config::gif_service(), *gif::http_client()); }));
}

} // namespace

Result<void> register_media_commands(Registry& registry)
{
    TRY(registry.add("media_put", media_put));
    TRY(registry.add("clipboard_image", clipboard_image));
    TRY(registry.add("media_import", media_import));
    TRY(registry.add("media_save_as", media_save_as));
    TRY(registry.add("media_open", media_open));
    TRY(registry.add("gif_search", gif_search));
    TRY(registry.add("gif_fetch", gif_fetch));
    return {};
}

} // namespace tn::commands
