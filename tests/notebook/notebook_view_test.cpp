/*
 * Tests how a notebook's sort order is split between the per-user ui-state file and the notebook's
 * own data file. SetUp builds a minimal AppState by hand, holding only the root and ui-state
 * paths. It also prepares one notebook folder with a fresh record and one plain folder without.
 * Set_notebook_ui stores the entry as sent in ui-state and a cleaned order in the data.
 * Notebook_ui then answers with the data's order whenever the folder has data.
 */
#include "records/app/notebook_data.h"
#include "src/notebook/notebook_folder.h"
#include "src/notebook/notebook_view.h"
#include "src/state/state_files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace tn::notebook {
namespace {

namespace fs = std::filesystem;

class NotebookView : public ::testing::Test {
protected:
    void SetUp() override
    {
        paths.root = folder / "app";
        paths.ui_state = paths.root / "ui-state.json";
        fs::create_directories(paths.root);
        fs::create_directories(folder / "nb");
        fs::create_directories(folder / "plain");
        ASSERT_TRUE(write_notebook_data(notebook, app::new_notebook_record()));
    }

    std::optional<std::string> data_sort()
    {
        auto data = read_notebook_data(notebook);
        // Returns empty when the data cannot be read, so a missing file compares unequal to any
        // order.
        return data ? data->sort : std::nullopt;
    }

    testing::TempFolder folder;
    // Notebook data is written with a backup, which goes under the application folder.
    testing::ScopedEnv appdata { "APPDATA", (folder / "ad").string() };
    state::AppState paths;
    std::string notebook = (folder / "nb").string();
    std::string plain = (folder / "plain").string();
};

TEST_F(NotebookView, TheSortOrderTravelsWithTheNotebookFolder)
{
    struct Case {
        std::string sent, in_data;
    };
    // A padded value is stored trimmed. An empty value, or one made only of the escaped multibyte
    // character, stores the default name.
    for (const Case& c : { Case { "modified", "modified" }, { " \xC2\xA0title\t", "title" }, { "", "name" },
             { "\xE3\x80\x80", "name" } }) {
        app::NotebookUiState entry;
        entry.sort = c.sent;
        entry.sidebar_width = 300;
        ASSERT_TRUE(set_notebook_ui(paths, notebook, entry));
        EXPECT_EQ(data_sort(), c.in_data) << c.sent;
        // ui-state.json keeps the entry as sent; the answer takes the data's order.
        EXPECT_EQ(state::load_ui_state(paths).notebooks.at(notebook).sort, c.sent);
        app::NotebookUiState answered = notebook_ui(paths, notebook);
        EXPECT_EQ(answered.sort, c.in_data) << c.sent;
        // Fields other than sort still come from ui-state.
        EXPECT_EQ(answered.sidebar_width, 300u);
    }
}

TEST_F(NotebookView, AFolderWithoutDataGetsNoneAndAnUnknownNotebookTheDefaults)
{
    app::NotebookUiState entry;
    entry.sort = "modified";
    ASSERT_TRUE(set_notebook_ui(paths, plain, entry));
    // Without data in the folder, setting the view creates none, and the order comes from ui-state
    // alone.
    EXPECT_FALSE(fs::exists(fs::path(plain) / ".notebook_data"));
    EXPECT_EQ(notebook_ui(paths, plain).sort, "modified");

    // A notebook that was never set gets the default entry.
    EXPECT_EQ(notebook_ui(paths, (folder / "never").string()), app::default_notebook_entry());
    // Data copied in from another computer names the order before the state does.
    app::NotebookData data = app::new_notebook_record();
    data.sort = "created";
    ASSERT_TRUE(write_notebook_data(notebook, data));
    EXPECT_EQ(notebook_ui(paths, notebook).sort, "created");
}

} // namespace
} // namespace tn::notebook
