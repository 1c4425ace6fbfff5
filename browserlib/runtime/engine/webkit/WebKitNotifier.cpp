/*
 * Sends a web page's WebKit notifications to the desktop notification service over the session
 * D-Bus, and carries the service's clicks and closes back to the page. Get returns one
 * process-wide notifier. Bus connects on first use and subscribes to the service's signals. Show
 * calls Notify synchronously and files the returned id in m_shown, with a reference to the
 * notification and a weak pointer to its view. OnSignal and OnPageClosed look entries up by id or
 * by notification, and Forget is where every entry leaves m_shown and its reference and handlers
 * are released.
 */
#include "browserlib/runtime/engine/webkit/WebKitNotifier.h"

#include "browserlib/runtime/engine/webkit/WebKitColorScheme.h"

#include <wx/log.h>

namespace {
const char* const kName = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
} // namespace

WebKitNotifier& WebKitNotifier::Get() {
    // The instance is never freed, so the `this` given to the D-Bus subscription and the "closed"
    // handlers stays valid for the whole process.
    static auto* notifier = new WebKitNotifier; // the bus outlives every view
    return *notifier;
}

GDBusConnection* WebKitNotifier::Bus() {
    // Only the first call tries to connect; every later call returns what that attempt left, so a
    // missing bus is not retried.
    if (m_busTried)
        return m_bus;
    m_busTried = true;
    // Without a session bus, Show returns false and the page's notifications stay with the engine.
    if (!WebKitColorScheme::SessionBusKnown()) {
        wxLogMessage("WebKitNotifier: no session bus: notifications are the engine's");
        return nullptr;
    }
    GError* error = nullptr;
    m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!m_bus) {
        wxLogMessage("WebKitNotifier: no session bus (%s): notifications are the engine's",
                     error ? error->message : "?");
        g_clear_error(&error);
        return nullptr;
    }
    // The subscription takes every signal from sender kName at path kPath, whatever its interface
    // or member; OnSignal picks out the members it handles.
    g_dbus_connection_signal_subscribe(m_bus, nullptr, kName, nullptr, kPath, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, this, nullptr);
    return m_bus;
}

bool WebKitNotifier::Show(WebKitNotification* notification, GtkWidget* view,
                          const std::string& appName, const std::string& iconPath) {
    GDBusConnection* bus = Bus();
    if (!bus)
        return false;
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // "default": a click on the notification itself.
    g_variant_builder_add(&actions, "s", "default");
    // The "default" action is labelled with appName, or "Open" when appName is empty.
    g_variant_builder_add(&actions, "s", appName.empty() ? "Open" : appName.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // The icon goes in the image-path hint only when a path is given; it is also passed as
    // Notify's icon argument.
    if (!iconPath.empty())
        g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(iconPath.c_str()));
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    // Notify's replaces id of 0 asks for a new notification, and the expiry of -1 leaves the
    // timeout to the service. The call waits at most 3000 ms.
    GError* error = nullptr;
    // Answered at once by every service; the id is needed before a click can come.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kName, kPath, kName, "Notify",
        g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, iconPath.c_str(), title ? title : "",
                      body ? body : "", &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    // If no service owns the name, Show still reports success and the page keeps its permission.
    // Any other error returns false.
    if (!reply) {
        const bool noService =
            error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER));
        if (noService) {
            // The page keeps its permission, as it would on a desktop whose
            // service comes later; the user's log says why nothing shows.
            static bool said = false;
            // The static flag limits the warning to once per process.
            if (!said)
                wxLogWarning("WebKitNotifier: no notification service on the session bus: the "
                             "application's notifications are granted but reach no one");
            said = true;
            g_clear_error(&error);
            return true;
        }
        wxLogMessage("WebKitNotifier: the desktop's notification service did not take it (%s)",
                     error ? error->message : "?");
        g_clear_error(&error);
        return false;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    Shown& shown = m_shown[id];
    // The reference keeps the notification alive until Forget drops it.
    shown.notification = WEBKIT_NOTIFICATION(g_object_ref(notification));
    shown.view = view;
    // GTK clears shown.view when the view is destroyed, so a click after that finds null and
    // raises no window.
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&shown.view));
    g_signal_connect(notification, "closed", G_CALLBACK(OnPageClosed), this);
    wxLogMessage("WebKitNotifier: notification %u \"%s\" shown for %s", id, title ? title : "",
                 appName.c_str());
    return true;
}

void WebKitNotifier::Forget(guint32 id) {
    auto it = m_shown.find(id);
    if (it == m_shown.end())
        return;
    // The weak pointer is removed only while the view lives; after GTK has cleared it, there is no
    // object left to remove it from.
    if (it->second.view)
        g_object_remove_weak_pointer(G_OBJECT(it->second.view),
                                     reinterpret_cast<gpointer*>(&it->second.view));
    // The pointer is copied before erase destroys the entry. Disconnecting by data removes this
    // notifier's "closed" handler before the last reference goes.
    WebKitNotification* notification = it->second.notification;
    m_shown.erase(it);
    g_signal_handlers_disconnect_by_data(notification, this);
    g_object_unref(notification);
}

void WebKitNotifier::OnPageClosed(WebKitNotification* notification, gpointer data) {
    auto* self = static_cast<WebKitNotifier*>(data);
    // m_shown is keyed by the service's id, so finding a page's notification takes a linear scan.
    for (const auto& [id, shown] : self->m_shown)
        if (shown.notification == notification) {
            // The id is copied and the loop left at once, because Forget erases the entry the loop
            // is standing on.
            const guint32 gone = id;
            // The close request is asynchronous and its reply is not awaited.
            if (self->m_bus)
                g_dbus_connection_call(self->m_bus, kName, kPath, kName, "CloseNotification",
                                       g_variant_new("(u)", gone), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                       -1, nullptr, nullptr, nullptr);
            self->Forget(gone);
            return;
        }
}

void WebKitNotifier::OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                              const gchar* member, GVariant* parameters, gpointer data) {
    auto* self = static_cast<WebKitNotifier*>(data);
    // The type check comes first because g_variant_get needs a value of exactly the format it is
    // given.
    if (g_strcmp0(member, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* action = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &action);
        auto it = self->m_shown.find(id);
        // Ids this notifier did not show are not in m_shown and are ignored.
        if (it == self->m_shown.end())
            return;
        wxLogMessage("WebKitNotifier: notification %u clicked (%s): the page is told, its window "
                     "comes forward",
                     id, action);
        webkit_notification_clicked(it->second.notification);
        if (GtkWidget* view = it->second.view) {
            GtkWidget* top = gtk_widget_get_toplevel(view);
            if (GTK_IS_WINDOW(top))
                gtk_window_present(GTK_WINDOW(top));
        }
    } else if (g_strcmp0(member, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        auto it = self->m_shown.find(id);
        if (it == self->m_shown.end())
            return;
        // A reference is taken first because Forget drops the map's reference. Forget also
        // disconnects the "closed" handler, so the close below, which emits "closed", does not run
        // OnPageClosed and send CloseNotification back to the service.
        WebKitNotification* notification =
            WEBKIT_NOTIFICATION(g_object_ref(it->second.notification));
        self->Forget(id);
        webkit_notification_close(notification); // the page hears "close"
        g_object_unref(notification);
    }
}
