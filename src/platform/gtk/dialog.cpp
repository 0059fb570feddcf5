// The setup dialog's user interface on GTK 3, built from the GtkBuilder description and banner
// that are embedded in the program as GResources. SDL has message boxes but no dialogs: Linux's
// dialog.cpp is here rather than in sdl2/.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "platform/local.h"
#include "platform/platform.h"

extern "C" GResource* veld_setup_get_resource(void);

void (*setupDialogHook)(void* dialog) = nullptr;

static struct {
    int started;         // GTK initialised
    GtkDialog* running;  // the dialog while gtk_dialog_run waits for it
    int stopped;         // a stop signal came while it was on the screen
} dialogState;

// A stop signal ends the dialog as Exit would.
static gboolean exitOnStopSignal(gint, GIOCondition, gpointer) {
    if (platformTakeStopSignal()) {
        dialogState.stopped = 1;
        if (dialogState.running) gtk_dialog_response(dialogState.running, 0);
    }
    return G_SOURCE_CONTINUE;
}

static void keepOpenOnEscape(GtkDialog* dialog, gpointer) {
    // Esc asks the dialog to close; the dialog only ends through Run, Exit or the window
    // manager.
    g_signal_stop_emission_by_name(dialog, "close");
}

// Enter (or a double click) in a list means Run, as it would anywhere else in the dialog.
static void runOnActivate(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer dialog) {
    gtk_window_activate_default(GTK_WINDOW(dialog));
}

static gboolean callHook(gpointer dialog) {
    setupDialogHook(dialog);
    return G_SOURCE_REMOVE;
}

static int selectedRow(GtkTreeView* view) {
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter)) return -1;
    int data = -1;
    gtk_tree_model_get(model, &iter, 1, &data, -1);
    return data;
}

static void selectFirst(GtkTreeView* view) {
    GtkTreePath* path = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
    gtk_tree_path_free(path);
}

static int startGtk() {
    if (!dialogState.started) {
        // A decimal comma from the user's locale would break number parsing everywhere else.
        gtk_disable_setlocale();
        if (!gtk_init_check(nullptr, nullptr)) return 0;
        // Referencing the bundle keeps it in programs that link the library selectively.
        veld_setup_get_resource();
        dialogState.started = 1;
    }
    return 1;
}

int platformSetupDialog(const char* const* modeTexts, int modeCount, SetupAnswer* answer,
                        void (*fail)(const char* message)) {
    if (!startGtk()) {
        fail("Could not start GTK to show the setup dialog; set VELD_SETUP to answer it instead "
             "(see veld --help)");
        return 0;
    }
    GtkBuilder* builder = gtk_builder_new_from_resource("/org/veld/setup/setup.ui");
    GtkDialog* dialog = GTK_DIALOG(gtk_builder_get_object(builder, "setup"));
    // Tests find the controls by their ids through this while the dialog runs.
    g_object_set_data(G_OBJECT(dialog), "builder", builder);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "close", G_CALLBACK(keepOpenOnEscape), nullptr);

    GdkPixbuf* banner = gdk_pixbuf_new_from_resource("/org/veld/setup/banner.bmp", nullptr);
    if (banner) {
        gtk_image_set_from_pixbuf(GTK_IMAGE(gtk_builder_get_object(builder, "banner")), banner);
        g_object_unref(banner);
    } else {
        fail("Error 1299");
    }

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(gtk_builder_get_object(builder, "fullscreen")), TRUE);

    GtkTreeView* modes = GTK_TREE_VIEW(gtk_builder_get_object(builder, "modes"));
    if (!modes) fail("Error 7251");
    GtkListStore* modeStore = GTK_LIST_STORE(gtk_builder_get_object(builder, "modeStore"));
    for (int i = 0; modeStore && i < modeCount; i++)
        gtk_list_store_insert_with_values(modeStore, nullptr, -1, 0, modeTexts[i], 1, i, -1);
    if (modes && modeCount > 0) selectFirst(modes);
    if (modes) g_signal_connect(modes, "row-activated", G_CALLBACK(runOnActivate), dialog);

    GtkTreeView* aspects = GTK_TREE_VIEW(gtk_builder_get_object(builder, "aspects"));
    if (!aspects) fail("Error 6109");
    else selectFirst(aspects);
    if (aspects) g_signal_connect(aspects, "row-activated", G_CALLBACK(runOnActivate), dialog);
    gtk_widget_grab_focus(GTK_WIDGET(gtk_builder_get_object(builder, "run")));

    if (setupDialogHook) g_idle_add(callHook, dialog);
    dialogState.stopped = 0;
    dialogState.running = dialog;
    guint stopWatch = 0;
    if (platformStopSignalFd() >= 0)
        stopWatch = g_unix_fd_add(platformStopSignalFd(), G_IO_IN, exitOnStopSignal, nullptr);
    int response = gtk_dialog_run(dialog);
    dialogState.running = nullptr;
    int run = response == 1 && !dialogState.stopped;
    if (run) {
        answer->modeItem = modes ? selectedRow(modes) : -1;
        answer->aspectItem = aspects ? selectedRow(aspects) : -1;
        auto checked = [&](const char* id) {
            return (int)gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gtk_builder_get_object(builder, id)));
        };
        answer->fullscreen = checked("fullscreen");
        answer->loop = checked("loop");
        answer->antiAlias = checked("antialias");
    }
    // The show's window must not open while the dialog is still on the screen.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    g_object_unref(builder);
    while (gtk_events_pending()) gtk_main_iteration();
    gdk_display_sync(gdk_display_get_default());
    if (stopWatch) g_source_remove(stopWatch);
    // A signal that came with Run, while the dialog went, still stops the program.
    return run && !dialogState.stopped;
}
