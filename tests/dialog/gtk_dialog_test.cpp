// The real GTK setup dialog, driven in-process under Xvfb: defaults, Run's values, Exit, the
// window manager's close, Esc, and the dialog gone before anything else opens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <gtk/gtk.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "audio/audio.h"
#include "core/core.h"
#include "platform/platform.h"
#include "render/render.h"
#include "shell/shell.h"
#include "veldtest.h"

// Each test sets this action, runAction calls it with the open dialog, and TearDown clears it.
static std::function<void(GtkDialog*, GtkBuilder*)> dialogAction;

// Installed as setupDialogHook; the dialog carries its GtkBuilder as object data under "builder",
// which lets actions reach widgets by their ids.
static void runAction(void* dialog) {
    GtkBuilder* builder = (GtkBuilder*)g_object_get_data(G_OBJECT(dialog), "builder");
    dialogAction(GTK_DIALOG(dialog), builder);
}

static GtkWidget* widget(GtkBuilder* b, const char* id) { return GTK_WIDGET(gtk_builder_get_object(b, id)); }

static int checked(GtkBuilder* b, const char* id) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(b, id)));
}

static void setChecked(GtkBuilder* b, const char* id, int on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(b, id)), on);
}

// Returns -1 when nothing is selected; otherwise it returns the top-level index of the selected
// row.
static int selectedRow(GtkBuilder* b, const char* id) {
    GtkTreeModel* model;
    GtkTreeIter iter;
    GtkTreeSelection* s = gtk_tree_view_get_selection(GTK_TREE_VIEW(widget(b, id)));
    if (!gtk_tree_selection_get_selected(s, &model, &iter)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// Moving the cursor to the row also selects it.
static void selectRow(GtkBuilder* b, const char* id, int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget(b, id)), path, nullptr, FALSE);
    gtk_tree_path_free(path);
}

// Reads the text in column 0 and the int in column 1 into *data. For a row past the end it returns
// "(none)" and leaves *data untouched.
static std::string rowText(GtkBuilder* b, const char* store, int row, int* data) {
    GtkTreeModel* model = GTK_TREE_MODEL(gtk_builder_get_object(b, store));
    GtkTreeIter iter;
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) return "(none)";
    char* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, 1, data, -1);
    std::string s = text;
    g_free(text);
    return s;
}

// Processes every pending event without blocking.
static void pump() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// Only mapped windows count, so a dialog that still exists but is hidden counts as gone.
static int visibleToplevels() {
    int n = 0;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) n++;
    g_list_free(all);
    return n;
}

// A dialog that an action failed to end is closed (Exit) instead of hanging the test.
static int watchdogFired;
// watchdogFired tells run() that this source has already removed itself by returning
// G_SOURCE_REMOVE, so run() must not remove it again.
static gboolean closeStrayDialogs(gpointer) {
    watchdogFired = 1;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) gtk_window_close(GTK_WINDOW(l->data));
    g_list_free(all);
    ADD_FAILURE() << "the dialog was still open after 20 s";
    return G_SOURCE_REMOVE;
}

struct SetupDialog : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(platformHasDesktop()) << "run under xvfb-run";
        platformInitProcess();  // as the entry point does: the stop signals are caught
        ASSERT_TRUE(platformInitVideo()) << platformError();
        // Both are cleared so that every test starts from the same environment.
        unsetenv("VELD_SETUP");
        unsetenv("FUCK_VELD");
        // These preset values let tests see which fields were left untouched: modeIndex -1 and
        // aspect 1.2 match no row of the dialog.
        displaySettings = {1024, 768, -1, 1, 0, 0, 1.2f, 0.75f};
        setupDialogHook = runAction;
    }
    void TearDown() override {
        // Clearing both keeps a later test from running a stale action whose lambda captured
        // locals that no longer exist.
        setupDialogHook = nullptr;
        dialogAction = nullptr;
    }
    // Runs the dialog through the shell and checks it left nothing on the screen.
    int run() {
        watchdogFired = 0;
        // After 20 s a dialog that is still open is closed as Exit and the test fails, rather than
        // hanging.
        guint watchdog = g_timeout_add_seconds(20, closeStrayDialogs, nullptr);
        // Returns 1 for Run and 0 for Exit or a close, as the tests below expect.
        int result = runSetupDialog();
        if (!watchdogFired) g_source_remove(watchdog);
        EXPECT_EQ(visibleToplevels(), 0) << "the dialog is still on the screen";
        return result;
    }
};

TEST_F(SetupDialog, DefaultsAndRun) {
    int firstMode[1];
    // With room for one mode, this gives the first mode's index, which Run on row 0 should store.
    ASSERT_EQ(listDisplayModes(firstMode, 1), 1);
    dialogAction = [](GtkDialog* d, GtkBuilder* b) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "ORVO");
        EXPECT_FALSE(gtk_window_get_deletable(GTK_WINDOW(d)));  // no close box
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
        EXPECT_TRUE(checked(b, "fullscreen"));
        EXPECT_FALSE(checked(b, "loop"));
        EXPECT_FALSE(checked(b, "antialias"));
        EXPECT_EQ(selectedRow(b, "modes"), 0);
        EXPECT_EQ(selectedRow(b, "aspects"), 0);
        EXPECT_TRUE(gtk_widget_has_default(widget(b, "run")));
        for (const char* id : {"fullscreen", "loop", "antialias", "exit", "run"})
            EXPECT_TRUE(gtk_widget_get_visible(widget(b, id))) << id;
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget(b, "fullscreen"))), "Fullscreen");
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget(b, "loop"))), "Loop");
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget(b, "antialias"))), "Anti-alias");
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget(b, "exit"))), "Exit");
        EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget(b, "run"))), "Run");
        // The banner is there at its own size.
        GdkPixbuf* banner = gtk_image_get_pixbuf(GTK_IMAGE(widget(b, "banner")));
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(banner), 320);
        EXPECT_EQ(gdk_pixbuf_get_height(banner), 100);
        int data = -1;
        std::string text = rowText(b, "modeStore", 0, &data);
        // Each mode row reads as a name, then width x height, 32 bpp, then a refresh rate.
        EXPECT_TRUE(g_regex_match_simple("^.+: [0-9]+ x [0-9]+, 32 bpp [0-9]+ Hz$", text.c_str(),
                                         (GRegexCompileFlags)0, (GRegexMatchFlags)0))
            << text;
        const char* aspects[] = {"4:3", "16:10", "16:9"};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(rowText(b, "aspectStore", i, &data), aspects[i]);
            // Each aspect row's data column is its own index.
            EXPECT_EQ(data, i);
        }
        gtk_button_clicked(GTK_BUTTON(widget(b, "run")));
    };
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(displaySettings.modeIndex, firstMode[0]);
    EXPECT_EQ(displaySettings.fullscreen, 1);
    EXPECT_EQ(displaySettings.loop, 0);
    EXPECT_EQ(displaySettings.antiAlias, 0);
    // 1.3333334f is 4/3 as a float, and 0.75 is (4/3)/(16/9).
    EXPECT_EQ(displaySettings.aspect, 1.3333334f);
    EXPECT_EQ(displaySettings.letterboxScale, 0.75f);
}

TEST_F(SetupDialog, RunTakesTheChosenOptionsAndAspect) {
    struct Case {
        int aspectRow;
        float aspect, letterbox;
    } cases[] = {{1, 1.6f, 0.9f}, {2, 1.7777778f, 1.0f}};
    for (const Case& c : cases) {
        // Capturing c by reference is fine because run() finishes within the same iteration.
        dialogAction = [&](GtkDialog*, GtkBuilder* b) {
            setChecked(b, "fullscreen", 0);
            setChecked(b, "loop", 1);
            setChecked(b, "antialias", 1);
            selectRow(b, "aspects", c.aspectRow);
            gtk_button_clicked(GTK_BUTTON(widget(b, "run")));
        };
        ASSERT_EQ(run(), 1);
        EXPECT_EQ(displaySettings.fullscreen, 0);
        EXPECT_EQ(displaySettings.loop, 1);
        EXPECT_EQ(displaySettings.antiAlias, 1);
        EXPECT_EQ(displaySettings.aspect, c.aspect);
        EXPECT_FLOAT_EQ(displaySettings.letterboxScale, c.letterbox);
        // An exact check: the stored scale must equal aspect / (16/9) computed in double and then
        // rounded to float.
        EXPECT_EQ(displaySettings.letterboxScale, (float)(c.aspect / 1.7777777777777777));
    }
}

TEST_F(SetupDialog, EnterInAListIsRun) {
    dialogAction = [](GtkDialog*, GtkBuilder* b) {
        selectRow(b, "aspects", 2);
        GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
        GtkTreeView* view = GTK_TREE_VIEW(widget(b, "aspects"));
        // Activating a row, as Enter or a double-click does, counts as Run with that row.
        gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
        gtk_tree_path_free(path);
    };
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(displaySettings.aspect, 1.7777778f);
}

TEST_F(SetupDialog, ListsTheGivenModesInOrderAndReturnsTheChosenRow) {
    const char* texts[] = {"screen: 1920 x 1200, 32 bpp 60 Hz", "screen: 1280 x 720, 32 bpp 60 Hz",
                           "screen: 640 x 480, 32 bpp 75 Hz"};
    dialogAction = [&](GtkDialog*, GtkBuilder* b) {
        int data = -1;
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(rowText(b, "modeStore", i, &data), texts[i]);
            EXPECT_EQ(data, i);
        }
        EXPECT_EQ(rowText(b, "modeStore", 3, &data), "(none)");
        EXPECT_EQ(selectedRow(b, "modes"), 0);
        selectRow(b, "modes", 2);
        gtk_button_clicked(GTK_BUTTON(widget(b, "run")));
    };
    SetupAnswer answer = {};
    // Calls the platform dialog directly, with these texts as the mode rows and fatalError as its
    // error callback.
    ASSERT_EQ(platformSetupDialog(texts, 3, &answer, fatalError), 1);
    EXPECT_EQ(answer.modeItem, 2);
    // Rows come back as indices, and the untouched aspect list keeps row 0.
    EXPECT_EQ(answer.aspectItem, 0);
}

TEST_F(SetupDialog, EscapeKeepsItOpenExitEndsIt) {
    static int closeRequests = 0;
    closeRequests = 0;
    dialogAction = [](GtkDialog* d, GtkBuilder* b) {
        // Looked up once a dialog exists: the class, and with it the signal, is made with the first.
        guint signal = g_signal_lookup("close", GTK_TYPE_DIALOG);
        // Counts each emission of the dialog's close signal; returning TRUE keeps the hook
        // installed until it is removed below.
        gulong hook = g_signal_add_emission_hook(
            signal, 0, [](GSignalInvocationHint*, guint, const GValue*, gpointer) -> gboolean {
                closeRequests++;
                return TRUE;
            },
            nullptr, nullptr);
        // Pumping first lets the dialog get its GdkWindow before the key event is built.
        pump();
        GdkKeymapKey* keys = nullptr;
        gint count = 0;
        GdkDisplay* display = gdk_display_get_default();
        GdkKeymap* keymap = gdk_keymap_get_for_display(display);
        // The hardware keycode comes from the keymap so that the event matches a real Esc press.
        ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(keymap, GDK_KEY_Escape, &keys, &count));
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // The window gets a reference because gdk_event_free drops the one the event holds.
        event->key.window = (GdkWindow*)g_object_ref(gtk_widget_get_window(GTK_WIDGET(d)));
        event->key.keyval = GDK_KEY_Escape;
        event->key.hardware_keycode = (guint16)keys[0].keycode;
        event->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        g_free(keys);
        gtk_widget_event(GTK_WIDGET(d), event);
        gdk_event_free(event);
        pump();
        g_signal_remove_emission_hook(signal, hook);
        EXPECT_EQ(closeRequests, 1) << "Esc did not reach the dialog";
        // Esc asks for a close once but leaves the dialog on the screen; Exit then ends it.
        EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(d)));
        gtk_button_clicked(GTK_BUTTON(widget(b, "exit")));
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(displaySettings.modeIndex, -1);  // Exit stores nothing
}

TEST_F(SetupDialog, TheWindowManagerClosingItIsExit) {
    // gtk_window_close asks for a close just as the window manager's close does.
    dialogAction = [](GtkDialog* d, GtkBuilder*) { gtk_window_close(GTK_WINDOW(d)); };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(displaySettings.modeIndex, -1);
}

// SIGTERM, SIGINT and SIGHUP end the dialog at once, as Exit, even one that comes with Run; and
// they stay caught afterwards, for the show's loop to take as a close.
TEST_F(SetupDialog, StopSignalsEndItAsExit) {
    // Every stop signal is tried twice, once alone and once right after a Run click; both times
    // the result must be 0.
    for (bool withRun : {false, true}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(testing::Message() << strsignal(signal) << (withRun ? " with Run" : ""));
            dialogAction = [=](GtkDialog*, GtkBuilder* b) {
                if (withRun) gtk_button_clicked(GTK_BUTTON(widget(b, "run")));
                raise(signal);
            };
            auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(run(), 0);
            // Five seconds is well under the 20 s watchdog, so it checks the signal ends the
            // dialog without the watchdog's help.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_EQ(displaySettings.modeIndex, -1);
        }
    }
    raise(SIGHUP);
    // The type starts at -1, so a peek that fills nothing shows up in the check.
    WindowMessage message = {-1, -1};
    ASSERT_TRUE(platformPeekMessage(&message));
    EXPECT_EQ(message.type, WINDOW_CLOSE);
    // The second peek must not give another close, so one signal is taken as one close.
    EXPECT_FALSE(platformPeekMessage(&message) && message.type == WINDOW_CLOSE);  // taken once
}

TEST_F(SetupDialog, NothingSelectedAtRunGivesTheNumberedErrors) {
    dialogAction = [](GtkDialog*, GtkBuilder* b) {
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget(b, "modes"))));
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(widget(b, "aspects"))));
        gtk_button_clicked(GTK_BUTTON(widget(b, "run")));
    };
    MessageRecorder rec;
    // Run still returns 1 when neither list has a selection, with one recorded error for each
    // list.
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(rec.errors[0], "Error 7678");
    EXPECT_EQ(rec.errors[1], "Error 9822");
    // The override goes on with the values the fields had.
    EXPECT_EQ(displaySettings.modeIndex, -1);
    EXPECT_EQ(displaySettings.aspect, 1.2f);
}

TEST_F(SetupDialog, ExitStartsNothing) {
    dialogAction = [](GtkDialog*, GtkBuilder* b) { gtk_button_clicked(GTK_BUTTON(widget(b, "exit"))); };
    EXPECT_EQ(run(), 0);
    // Exit creates no GL window and opens no music channel (-1).
    EXPECT_EQ(SDL_GL_GetCurrentWindow(), nullptr);
    EXPECT_EQ(musicChannel, -1);
    // The whole first half of start-up: the process ends there with status 0 and says nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must exit with status 0 and write nothing to stderr, which the "^$" pattern
    // enforces; the fputs line fails that pattern if setupDisplay returns.
    EXPECT_EXIT(
        {
            setupDialogHook = runAction;
            setupDisplay();
            fputs("setupDisplay returned\n", stderr);
        },
        testing::ExitedWithCode(0), "^$");
}
