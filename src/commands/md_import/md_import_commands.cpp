// The Markdown import command: synchronous, since it reads one file and
// writes one note.

#include "records/app/answers.h"
#include "src/commands/notes/json_answer.h"
#include "src/commands/registry.h"
#include "src/md_import/import_markdown.h"

namespace tn::commands {

namespace {

Result<Reply> import_markdown(CommandContext& context)
{
    auto result = TRY(md_import::import_markdown(context.args.string("src"), context.args.string("destDir")));
    return answer_json_text(app::write_answer(result));
}

} // namespace

Result<void> register_md_import_commands(Registry& registry)
{
    TRY(registry.add("import_markdown", import_markdown));
    return {};
}

} // namespace tn::commands
