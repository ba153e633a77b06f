#include "src/shell_open/file_association.h"

#include "config/app_icon.h"
#include "records/text/utf8.h"
#include "src/platform/program_file.h"
#include "src/shell_open/desktop_files.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tn::shell_open {

namespace {

// Refreshing the caches takes well under a second; a hung tool must not
// hold the window's thread for long.
constexpr std::chrono::seconds kRefreshLimit { 20 };

Result<void> step(Result<void> written, std::string_view failure)
{
    if (written.is_error())
        return Error(std::string(failure));
    return {};
}

// Edits the list in place of whatever it is: other programs' defaults stay,
// and a list that is a link (kept with the user's dotfiles) stays a link.
Result<void> set_default_application(const std::filesystem::path& list)
{
    std::error_code error;
    std::filesystem::path target = list;
    if (std::filesystem::is_symlink(list, error)) {
        target = std::filesystem::weakly_canonical(list, error);
        if (error)
            return Error(error.message());
    }
    std::string text;
    if (std::filesystem::exists(target, error)) {
        std::ifstream in(target, std::ios::binary);
        if (in)
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad())
            return Error("cannot read " + target.string()); // never overwrite what we could not read
    }
    return write_file_replacing(target, with_default_application(text, kNoteMimeType, kDesktopId));
}

void refresh_cache(platform::Processes& processes, const char* tool, const std::filesystem::path& folder)
{
    if (processes.can_run(tool))
        (void)processes.run(tool, { folder.string() }, kRefreshLimit);
}

} // namespace

AssociationFiles AssociationFiles::under(const std::filesystem::path& data, const std::filesystem::path& config)
{
    AssociationFiles files;
    files.mimeapps_list = config / "mimeapps.list";
    files.mime_folder = data / "mime";
    files.mime_package = files.mime_folder / "packages" / "tessarine.xml";
    files.type_icon = data / "icons" / "hicolor" / "256x256" / "mimetypes" / "application-x-tessarine-note.png";
    files.app_icon = data / "icons" / "hicolor" / "256x256" / "apps" / "tessarine.png";
    files.applications_folder = data / "applications";
    files.desktop_entry = files.applications_folder / std::string(kDesktopId);
    return files;
}

std::string mime_package_text()
{
    // A subclass of ZIP (which a note is), so that content sniffing agrees
    // with the file name instead of calling every note a ZIP archive.
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        << "  <mime-type type=\"" << kNoteMimeType << "\">\n"
        << "    <comment>Tessarine Note</comment>\n"
        << "    <sub-class-of type=\"application/zip\"/>\n"
        << "    <icon name=\"application-x-tessarine-note\"/>\n"
        << "    <glob pattern=\"*.note\"/>\n"
        << "  </mime-type>\n"
        << "</mime-info>\n";
    return out.str();
}

std::string desktop_entry_text(std::string_view program, const std::filesystem::path& icon)
{
    std::ostringstream out;
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=Tessarine\n"
        << "Comment=Notes, notebooks and study tools\n"
        << "Exec=" << exec_argument(program) << " %f\n"
        << "Icon=" << icon.string() << "\n"
        << "Terminal=false\n"
        << "Categories=Office;Education;\n"
        << "MimeType=" << kNoteMimeType << ";\n";
    return out.str();
}

Result<void> register_file_association(const Result<std::filesystem::path>& program, const AssociationFiles& files,
    std::string_view icon_png, platform::Processes& processes)
{
    if (program.is_error())
        return Error(std::string(kProgramNotFound));
    std::string path = program.value().string();
    if (path.find('"') != std::string::npos)
        return Error(std::string(kPathHasQuote));
    // A line break would end the key and start another in the desktop entry.
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return Error(std::string(kPathHasControl));
    }
    // Desktop entries are UTF-8; a path with its bytes replaced would name
    // another file, and double-clicks would fail without a word.
    if (!text::is_valid_utf8(path))
        return Error(std::string(kPathNotText));

    TRY(step(set_default_application(files.mimeapps_list), kMapFailed));
    TRY(step(write_file_replacing(files.mime_package, mime_package_text()), kTypeFailed));
    TRY(step(write_file_replacing(files.type_icon, icon_png), kIconFailed));
    TRY(step(write_file_replacing(files.app_icon, icon_png), kIconFailed));
    TRY(step(write_file_replacing(files.desktop_entry, desktop_entry_text(path, files.app_icon)), kCommandFailed));

    refresh_cache(processes, "update-mime-database", files.mime_folder);
    refresh_cache(processes, "update-desktop-database", files.applications_folder);
    return {};
}

Result<void> register_file_association()
{
    return register_file_association(platform::running_program_file(),
        AssociationFiles::under(data_home(), config_home()), config::app_icon_png(), *platform::processes());
}

} // namespace tn::shell_open
