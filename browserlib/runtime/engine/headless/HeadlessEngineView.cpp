/*
 * Stands in for a real browser engine. Each view registers with a HeadlessBackend, which supplies
 * canned pages by URL, and plays a load as a scripted series of client callbacks run from the
 * event queue. Navigate bumps a generation counter and posts RunLoad, and a load runs only if no
 * later navigation or Detach has bumped the counter since. The shared m_alive flag is cleared in
 * the destructor and checked through weak pointers, so posted tasks skip a view that is gone.
 * History is a vector of URLs with m_index as the current entry, or -1 when it is empty.
 */
#include "browserlib/runtime/engine/headless/HeadlessEngineView.h"

#include "browserlib/runtime/engine/headless/HeadlessBackend.h"
#include "browserlib/runtime/xpcom/EventQueue.h"

#include <fstream>

// Static switch read by Print for every view: when false, Print returns false at once and never
// calls its callback.
bool HeadlessEngineView::s_printSucceeds = true;

namespace {
// A download whose whole content is already in memory. It writes into a backend DownloadRecord
// through a reference, so RunLoad uses it only during the OnDownload call that receives it.
class HeadlessDownload : public EngineDownload {
public:
    HeadlessDownload(HeadlessBackend::DownloadRecord& record, const std::string& content)
        : m_record(record), m_content(content) {}
    std::string SuggestedFileName() const override { return m_record.suggested; }
    std::string SourceUrl() const override { return m_record.url; }
    // Records the path in the record, then overwrites the file at that path with the content in
    // binary mode.
    void SaveTo(const std::string& path) override {
        m_record.savedTo = path;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << m_content;
    }
    void Cancel() override { m_record.cancelled = true; }
    // Saved at once: complete as soon as it is tracked.
    void Track(std::function<void(unsigned long long, unsigned long long)> progress,
               std::function<void(bool, const std::string&)> done) override {
        // Reports the content length as both received and total, e.g. 5 of 5 for a five-byte page,
        // then success with an empty reason.
        progress(m_content.size(), m_content.size());
        done(true, std::string());
    }
    // Abort and Cancel both only mark the record cancelled; a file already written by SaveTo stays
    // on disk.
    void Abort() override { m_record.cancelled = true; }

private:
    HeadlessBackend::DownloadRecord& m_record;
    std::string m_content;
};
} // namespace

// Registering lets the backend find this view; the destructor undoes it.
HeadlessEngineView::HeadlessEngineView(HeadlessBackend& backend, EngineViewClient* client,
                                       HeadlessEngineView* opener)
    : m_backend(backend), m_client(client), m_opener(opener) {
    backend.Register(this);
}

// Clearing the shared flag first makes every posted task that holds a weak pointer to it skip its
// work.
HeadlessEngineView::~HeadlessEngineView() {
    *m_alive = false;
    m_backend.Unregister(this);
}

// Fails only on a null parent; a non-null one is stored as it is and the bounds are taken over.
bool HeadlessEngineView::Attach(void* parent, int x, int y, int width, int height) {
    if (!parent)
        return false;
    m_parent = parent;
    SetBounds(x, y, width, height);
    return true;
}

// The generation bump makes any load already posted by Navigate drop out in RunLoad, and the null
// client stops RunLoad, TryClose and posted closes from calling out.
void HeadlessEngineView::Detach() {
    m_client = nullptr;
    m_parent = nullptr;
    ++m_generation;
}

void HeadlessEngineView::LoadUrl(const std::string& url) {
    Navigate(url, true);
}

void HeadlessEngineView::Navigate(const std::string& url, bool addToHistory) {
    // Each navigation takes a new generation. When two are posted in a row, e.g. 4 and 5, the
    // first finds m_generation at 5 when it runs and does nothing, so only the latest load plays.
    const unsigned generation = ++m_generation;
    std::weak_ptr<bool> alive = m_alive;
    // The load runs later from the event queue, so callers see its callbacks only after LoadUrl
    // returns; this is touched only after the weak flag shows the view alive.
    EventQueue::Post([this, alive, url, addToHistory, generation] {
        if (auto a = alive.lock(); a && *a)
            RunLoad(url, addToHistory, generation);
    });
}

// Asks the client about one frame's URL, with the backend deciding per call whether it counts as
// user-initiated. It needs a non-null client.
bool HeadlessEngineView::Allowed(const std::string& url, NavigationFrame frame) {
    EngineNavigation navigation;
    navigation.url = url;
    navigation.frame = frame;
    navigation.userGesture = m_backend.NextNavigationByUser();
    return m_client->OnDecideNavigation(navigation) == NavigationVerdict::Allow;
}

// Plays a load against the canned page for url, or a default HeadlessPage when the backend has
// none. Any client callback may destroy or detach this view, so gone() is checked after each step
// that calls out, and the load stops there.
void HeadlessEngineView::RunLoad(const std::string& url, bool addToHistory, unsigned generation) {
    if (!m_client || generation != m_generation)
        return;
    if (!Allowed(url, NavigationFrame::Main))
        return;
    static const HeadlessPage plain;
    const HeadlessPage* found = m_backend.Page(url);
    const HeadlessPage& page = found ? *found : plain;
    // When the client refuses to show the response, it becomes a download: a record with no saved
    // path, not cancelled, is appended, and the client gets an adapter over that last record.
    if (!m_client->OnDecideResponse(url, page.mimeType, page.attachment)) {
        m_backend.Downloads().push_back({url, page.fileName, "", false});
        HeadlessDownload download(m_backend.Downloads().back(), page.source);
        m_client->OnDownload(download);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // Short-circuits in order, so m_client is read only once the weak flag shows the view still
    // exists and alive.
    auto gone = [&] { return alive.expired() || !*alive.lock() || !m_client; };
    m_client->OnLoadStarted(url);
    if (gone())
        return;
    m_client->OnProgress(0.3);
    if (addToHistory) {
        // Adding to history drops every forward entry: with [a, b, c] and m_index 0, resize(1)
        // leaves [a], pushing d gives [a, d], and m_index becomes 1.
        m_history.resize(static_cast<size_t>(m_index + 1));
        m_history.push_back(url);
        m_index = static_cast<int>(m_history.size()) - 1;
    }
    m_client->OnLocationChanged(url, true);
    for (const std::string& frame : page.subframes) {
        if (gone())
            return;
        if (Allowed(frame, NavigationFrame::Sub))
            m_client->OnLocationChanged(frame, false);
    }
    if (gone())
        return;
    m_title = page.title;
    m_client->OnTitleChanged(m_title);
    m_client->OnSecurityChanged(url.compare(0, 8, "https://") == 0);
    m_client->OnProgress(1.0);
    m_client->OnLoadFinished(url, false);
    if (gone())
        return;

    // For a page that opens a window, only a created view of this type is loaded and later told to
    // show; any other result, or null, is ignored.
    if (!page.opensWindow.empty()) {
        EngineView* created = m_client->OnCreateWindow(page.openFeatures);
        if (auto* view = dynamic_cast<HeadlessEngineView*>(created)) {
            view->LoadUrl(page.opensWindow);
            std::weak_ptr<bool> createdAlive = view->m_alive;
            const WindowFeatures features = page.openFeatures;
            // Posted after the created view's own load was posted, so in a queue that runs tasks
            // in order, ready-to-show follows that load.
            EventQueue::Post([view, createdAlive, features] {
                if (auto a = createdAlive.lock(); a && *a && view->m_client)
                    view->m_client->OnReadyToShow(features);
            });
        }
    }
    if (gone())
        return;
    if (page.requestsGeometry)
        m_client->OnGeometryRequest(page.geometry);
    if (page.closesSelf && !gone())
        m_client->OnCloseRequested();
}

// A page flagged as asking before unload gets a before-unload dialog, and the close goes on only
// if the client sets leave to true. OnCloseRequested then comes later from the event queue, not
// during this call.
void HeadlessEngineView::TryClose() {
    if (!m_client)
        return;
    const HeadlessPage* page = m_backend.Page(Url());
    if (page && page->asksBeforeUnload) {
        bool leave = false;
        std::string unused;
        m_client->OnScriptDialog(ScriptDialogType::BeforeUnload, "", "", &leave, &unused);
        if (!leave)
            return;
    }
    std::weak_ptr<bool> alive = m_alive;
    EventQueue::Post([this, alive] {
        if (auto a = alive.lock(); a && *a && m_client)
            m_client->OnCloseRequested();
    });
}

void HeadlessEngineView::RunScript(const std::string& script) {
    // Scripts are only recorded, never run.
    m_scripts.push_back(script);
}

void HeadlessEngineView::GoBack() {
    if (!CanGoBack())
        return;
    // The index moves before navigating without adding to history, so the entries stay and
    // GoForward can come back.
    --m_index;
    Navigate(m_history[static_cast<size_t>(m_index)], false);
}

void HeadlessEngineView::GoForward() {
    if (!CanGoForward())
        return;
    ++m_index;
    Navigate(m_history[static_cast<size_t>(m_index)], false);
}

void HeadlessEngineView::Reload() {
    // Reloads the current entry; with an empty history (m_index -1) nothing happens.
    if (m_index >= 0)
        Navigate(m_history[static_cast<size_t>(m_index)], false);
}

std::string HeadlessEngineView::Url() const {
    return m_index >= 0 ? m_history[static_cast<size_t>(m_index)] : std::string();
}

void HeadlessEngineView::SetBounds(int x, int y, int width, int height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void HeadlessEngineView::GetBounds(int* x, int* y, int* width, int* height) const {
    if (x)
        *x = m_x;
    if (y)
        *y = m_y;
    if (width)
        *width = m_width;
    if (height)
        *height = m_height;
}

bool HeadlessEngineView::CanExecute(EditCommand command) {
    return command != EditCommand::Paste; // nothing on the headless clipboard
}

// The bool argument is ignored. Success is reported later from the event queue, and only while the
// view is alive.
bool HeadlessEngineView::Print(bool, std::function<void(bool printed)> done) {
    if (!s_printSucceeds)
        return false;
    std::weak_ptr<bool> alive = m_alive;
    EventQueue::Post([alive, done] {
        if (auto a = alive.lock(); a && *a && done)
            done(true);
    });
    return true;
}

bool HeadlessEngineView::PrintPreview(bool) {
    // Print preview is never available here.
    return false;
}

void HeadlessEngineView::GetSource(std::function<void(const std::string& source)> done) {
    const HeadlessPage* page = m_backend.Page(Url());
    // Answers before returning, with the canned source of the current URL or an empty string.
    done(page ? page->source : std::string());
}

bool HeadlessEngineView::UserStartsDrag() {
    // Without a client the drag and the drop are allowed; otherwise the client's answer decides.
    return !m_client || m_client->OnDragStart();
}

bool HeadlessEngineView::UserDrops() {
    return !m_client || m_client->OnDrop();
}
