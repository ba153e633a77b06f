#pragma once

// Real git repositories in a temporary folder for the sync and merge tests:
// a bare remote, clones with their own identity, and small notes whose
// objects are easy to name and compare.

#include "records/json/writer.h"
#include "records/note/document.h"
#include "src/note/note_archive.h"
#include "src/platform/process.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace tn::testing {

struct GitResult {
    int status = -1;
    std::string out;
    std::string err;
};

inline GitResult git(const std::filesystem::path& folder, const std::vector<std::string>& arguments)
{
    auto run = platform::run_captured("git", arguments, folder.string(), { "GIT_TERMINAL_PROMPT=0" });
    if (auto* done = std::get_if<platform::CapturedRun>(&run))
        return { done->status, done->out, done->err };
    return { -1, "", std::get<platform::StartFailure>(run).text };
}

inline std::string git_line(const std::filesystem::path& folder, const std::vector<std::string>& arguments)
{
    std::string out = git(folder, arguments).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// A text window with an id and a position: enough to tell versions apart.
inline std::string text_object(const std::string& id, int x)
{
    return "{\"type\":\"text\",\"id\":\"" + id + "\",\"x\":" + std::to_string(x)
        + ".0,\"y\":0.0,\"z\":0,\"width\":100.0,\"blocks\":[]}";
}

inline void write_note(const std::filesystem::path& path, const std::vector<std::string>& objects,
    const std::string& paper = "", std::map<std::string, std::string> media = {})
{
    std::string list;
    for (const std::string& object : objects)
        list += (list.empty() ? "" : ",") + object;
    std::string text
        = "{\"format\":\"tessarine-note\",\"version\":1,\"meta\":{\"created\":\"2025-01-31T09:05:07.250Z\","
          "\"modified\":\"2025-01-31T09:05:07.250Z\",\"app_version\":\"1.0\"},\"canvas\":{\"objects\":["
        + list + "]" + (paper.empty() ? "" : ",\"paper\":\"" + paper + "\"") + "}}";
    auto document = note::read_note_document(text);
    ASSERT_TRUE(document) << document.error().text();
    note::NoteBundle bundle;
    bundle.document = document.release_value();
    bundle.media = std::move(media);
    std::filesystem::create_directories(path.parent_path());
    auto written = note::write_note_file(path, bundle);
    ASSERT_TRUE(written) << written.error().chain_text();
}

// "id@x" for every readable object, in document order.
inline std::vector<std::string> note_objects(const std::filesystem::path& path)
{
    std::vector<std::string> shown;
    auto read = note::read_note_bounded(path);
    if (!read)
        return { "unreadable: " + read.error().chain_text() };
    for (const auto& object : read.value().document.canvas.objects.readable) {
        json::Value value = note::canvas_object_to_value(object);
        shown.push_back(
            value.find("id")->as_string() + "@" + std::to_string(static_cast<int>(value.find("x")->as_number())));
    }
    return shown;
}

// A bare remote and a way to clone it with a committer identity.
class GitWorld {
public:
    GitWorld()
    {
        std::filesystem::create_directories(m_root.path() / "remote.git");
        git(m_root.path() / "remote.git", { "init", "-q", "--bare", "-b", "main" });
    }

    std::filesystem::path root() const { return m_root.path(); }
    std::filesystem::path remote() const { return m_root.path() / "remote.git"; }

    std::filesystem::path clone(const std::string& name)
    {
        git(m_root.path(), { "clone", "-q", remote().string(), name });
        std::filesystem::path folder = m_root.path() / name;
        git(folder, { "config", "user.name", "Test " + name });
        git(folder, { "config", "user.email", name + "@example.invalid" });
        git(folder, { "symbolic-ref", "HEAD", "refs/heads/main" });
        return folder;
    }

private:
    TempFolder m_root;
};

} // namespace tn::testing
