#pragma once

// The sources of the AI notebook on its page: which names the page lists,
// deleting one through its row menu, bringing the upload record in line with
// the page, and uploading files in batches of ten through the page's own
// Add sources dialog with its file input caught (no file chooser opens).

#include "records/result.h"
#include "src/gnotebook/frame.h"
#include "src/gnotebook/record.h"
#include "src/platform/app_handle.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tn::gnotebook {

struct UploadItem {
    std::filesystem::path file;
    std::string name; // the source name
    std::string hash; // what the record keeps for the name
    bool replace = false;
};

struct UploadCounts {
    uint64_t uploaded = 0;
    uint64_t replaced = 0;
    // Files of batches whose 45 s wait ran out before the page listed them:
    // recorded without a hash so that the next add sends them again.
    uint64_t unlisted = 0;
};

Result<std::vector<bool>> gnb_sources_listed(const WebView& pane, const std::vector<std::string>& names);
// True when deleted, false when the page does not list the source.
Result<bool> gnb_delete_source(const WebView& pane, const std::string& name);
Result<void> gnb_reconcile_sources(const WebView& pane, const std::string& id, Manifest& record);
Result<UploadCounts> gnb_upload_sources(platform::AppHandle* app, const WebView& pane, const std::string& id,
    Manifest& record, const std::vector<UploadItem>& plan);

// The notice for files the page had not listed after the wait.
std::string unlisted_notice(uint64_t count);

} // namespace tn::gnotebook
