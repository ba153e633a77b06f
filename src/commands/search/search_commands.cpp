// Search across notes and the recent notes of Home tiles. Both are
// asynchronous commands, so their file work already runs on the blocking pool.

#include "records/app/answers.h"
#include "src/commands/registry.h"
#include "src/notebook/notebook_ops.h"
#include "src/search/pdf_index.h"
#include "src/search/search_notes.h"
#include "src/state/home_file.h"

#include <exception>
#include <map>

namespace tn::commands {

namespace {

constexpr size_t kRecentPerPath = 3;

Result<Reply> search_global(CommandContext& context)
{
    std::string query = context.args.string("query");
    const state::AppState& paths = context.services.app_state;
    app::HomeState home = TRY(state::load_home(paths));
    std::vector<app::SearchHit> hits = TRY(search::search_notes(paths, home.items, query));
    // The search does not wait for the job; its hits hold what the
    // cache held before.
    search::start_pdf_index_if_due(context.services.app, paths, std::move(home.items));
    return Reply::json_text(app::write_answer(hits));
}

// Never an error: a path that cannot be listed gives [], a failed job {}.
Result<Reply> home_recent(CommandContext& context)
{
    std::vector<std::string> paths = context.args.strings("paths");
    try {
        std::map<std::string, std::vector<app::RecentNote>> recent;
        for (const std::string& path : paths)
            recent[path] = notebook::list_note_entries(path, kRecentPerPath);
        return Reply::json_text(app::write_answer(recent));
    } catch (const std::exception&) {
        return Reply::json_text("{}");
    }
}

} // namespace

Result<void> register_search_commands(Registry& registry)
{
    TRY(registry.add("search_global", search_global));
    TRY(registry.add("home_recent", home_recent));
    return {};
}

} // namespace tn::commands
