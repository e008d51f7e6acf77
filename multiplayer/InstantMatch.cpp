/*
 * Finds a server and joins it without the player choosing one. A background worker fetches the
 * internet listing while, for a negative client id, a LAN listener collects local servers. Update
 * waits for the worker's answer, then ChooseServer tries the first LAN server heard and after that
 * the listed ones in order. A failed join comes back through OnInstantMatchConnectError, which
 * sets the window choosing again until the list runs out. Window and worker share only the Shared
 * state, so either may end first.
 */
#include "multiplayer/InstantMatch.h"

#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "gui/FlimbsTabControl.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/Throbber.h"
#include "gui/WindowList.h"
#include "multiplayer/MultiplayerServices.h"
#include "multiplayer/MultiplayerSessions.h"
#include "net/BackgroundWorkers.h"
#include "net/FormPost.h"
#include "net/LanServerListener.h"
#include "net/ServerListing.h"
#include "net/flimbsworld.pb.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <vector>

// What the window and its listing worker share. The worker holds it for as long as it runs,
// so the window can go at any time: it marks the state abandoned and aborts the transfer.
struct InstantMatchWindow::Shared {
    std::mutex mutex;
    // Guarded by mutex:
    std::vector<int32_t> listedIds; // the listing's entries by listing id, in answer order
    bool answered = false;
    bool abandoned = false;
    // Atomic because the transfer is handed its address and the worker reads it without taking the
    // mutex.
    std::atomic<bool> abort{false};
};

namespace {

constexpr float kInstantMargin = 10.0f;
const char* const kNoServersText = "No servers are available.  Try hosting your own server";

FormFields InstantListingForm(int32_t ssClientId)
{
    // A negative id asks by game version, any other id asks for that client: -1 sends instant and
    // game_version, 42 sends instant and ss_client_id=42.
    FormFields fields{{"instant", "1"}};
    if (ssClientId < 0)
        fields.emplace_back("game_version", std::to_string(kServerGameVersion));
    else
        fields.emplace_back("ss_client_id", std::to_string(ssClientId));
    return fields;
}

void RunInstantListingRequest(const std::shared_ptr<InstantMatchWindow::Shared>& shared, const std::string& url,
                              const FormFields& fields)
{
    // Gathered in a local list so that the mutex is not held during the transfer, which would
    // stall the window's Update.
    std::vector<int32_t> ids;
    if (!url.empty() && !shared->abort) {
        std::string reply;
        PostForm(reply, url, fields, &shared->abort);
        flimbsworld::ServerListing listing;
        ParseServerListing(reply, listing);
        for (const auto& info : listing.server())
            ids.push_back(ServerRecordFromInfo(info).ss_client_id);
    }
    // An empty address still ends here with an empty answer, without which the window would wait
    // in kFetching for good.
    std::lock_guard lock(shared->mutex);
    if (shared->abandoned)
        return;
    shared->listedIds = std::move(ids);
    shared->answered = true;
}

InstantMatchWindow* OpenInstantMatchWindow()
{
    return dynamic_cast<InstantMatchWindow*>(FindOpenWindow(InstantMatchWindow::kName));
}

} // namespace

InstantMatchWindow::InstantMatchWindow(int32_t ssClientId, Clock clock)
    : ssClientId_(ssClientId), clock_(clock ? std::move(clock) : Clock([] { return gameClock.Now(); })),
      shared_(std::make_shared<Shared>())
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    status_ = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Finding Servers"));
    status_->SetName("statusLabel");
    status_->SetPosition(kInstantMargin, kInstantMargin);
    status_->SetSize(330.0f, 30.0f);
    AddChild(status_);
    throbber_ = new Throbber;
    throbber_->SetName("throbber");
    throbber_->SetPosition(kInstantMargin + 340.0f, kInstantMargin);
    throbber_->SetSize(30.0f, 30.0f);
    AddChild(throbber_);
    cancel_ = new FlimbsTabButton(TranslateText("Cancel"));
    cancel_->SetName("Cancel");
    float width = 0.0f, height = 0.0f;
    cancel_->GetSize(&width, &height);
    cancel_->SetSize(width, height);
    const float contentWidth = 380.0f;
    cancel_->SetPosition(kInstantMargin + (contentWidth - width) / 2.0f, kInstantMargin + 44.0f);
    // The session window goes first, so a join in progress does not outlast the window that
    // started it.
    cancel_->onClick = [](Primitive*, Button* button) {
        CloseSessionWindow();
        button->CloseOwningWindow();
    };
    AddChild(cancel_);
    SetSize(contentWidth + 2.0f * kInstantMargin, kInstantMargin * 2.0f + 44.0f + height);

    if (ssClientId_ < 0) {
        try {
            // If the listener cannot be made, the pointer stays null and ChooseServer goes
            // straight to the listing.
            lanListener_ = std::make_unique<LanServerListener>(clock_);
        } catch (const GameException& error) {
            WriteLog("Failed to create LanServerListener\n");
            WriteLog("LAN listener: %s\n", error.what());
        }
    } else {
        lanDone_ = true;
    }
    // Set before the first Update, whose elapsed time would otherwise be measured from an unset
    // start.
    lastUpdate_ = clock_();
    StartListingRequest();
}

InstantMatchWindow::~InstantMatchWindow()
{
    // Under the lock the worker has either stored its answer already or will see the mark and drop
    // it. The guard is released before shared_ is destroyed, and the worker's own reference keeps
    // the state alive.
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->abort = true;
}

void InstantMatchWindow::StartListingRequest()
{
    const std::string url = ServerListingUrl();
    if (url.empty())
        WriteLog("No statistics service set: instant match has no internet listing\n");
    workerRunning_ = true;
    try {
        // The worker gets copies and the shared state but not the window itself, which may be
        // destroyed while it runs.
        StartBackgroundWorker([shared = shared_, url, fields = InstantListingForm(ssClientId_)] {
            RunInstantListingRequest(shared, url, fields);
        });
    } catch (const std::system_error& error) {
        // No answer will come: the window goes on as after an empty one.
        WriteLog("Thread post error %d\n", error.code().value());
        std::lock_guard lock(shared_->mutex);
        shared_->answered = true;
    }
}

bool InstantMatchWindow::TakeAnswer()
{
    std::lock_guard lock(shared_->mutex);
    return shared_->answered;
}

std::string InstantMatchWindow::StatusText() const { return status_->GetText(); }

void InstantMatchWindow::Update()
{
    FlimbsWindow::Update();
    const uint32_t now = clock_();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const uint32_t elapsed = now - lastUpdate_;
    lastUpdate_ = now;
    // Runs in every state, so servers heard during the fetch are already known when choosing
    // starts.
    if (lanListener_)
        lanListener_->Update();
    if (state_ == kFetching && TakeAnswer()) {
        workerRunning_ = false;
        state_ = kChooseNext;
        return; // the LAN's wait starts with the answer
    }
    if (state_ == kChooseNext)
        ChooseServer(elapsed);
}

void InstantMatchWindow::ChooseServer(uint32_t elapsed)
{
    MultiplayerSessionFactory& factory = SessionFactory();
    FlimbsGameClientBase* session = nullptr;
    // The LAN has priority until a server is heard or the wait is used up; each Update without one
    // adds its elapsed time.
    if (lanListener_ && !lanDone_) {
        const auto& heard = lanListener_->Servers();
        if (heard.empty()) {
            lanWaited_ += elapsed;
            if (lanWaited_ >= kLanWaitMs)
                lanDone_ = true;
            return;
        }
        const ServerRecord& first = *heard.front();
        SetConnectTarget(first.address, first.server_port);
        // Marked done before joining, so a failed LAN join moves on to the listing instead of
        // trying the same server again.
        lanDone_ = true;
        state_ = kConnecting;
        session = factory.joinDirect(first.address, first.server_port);
    } else {
        // Once the list has run out, noServers_ keeps later updates from showing the message
        // again.
        if (workerRunning_ || noServers_)
            return;
        int32_t listingId = 0;
        {
            std::lock_guard lock(shared_->mutex);
            // The index moves on with each attempt. With ids 7 and 9, 7 is tried first, a failure
            // brings 9, and the next failure ends in the no-servers text.
            if (nextIndex_ >= shared_->listedIds.size()) {
                // Called with the mutex held, so ShowNoServers must not lock it: a std::mutex
                // cannot be taken twice by one thread.
                ShowNoServers();
                return;
            }
            listingId = shared_->listedIds[nextIndex_++];
        }
        // Set before the session opens, because an immediate failure sets kChooseNext from inside
        // that call and a later assignment would overwrite it.
        state_ = kConnecting;
        session = factory.joinListed(listingId);
    }
    // A session that cannot be made fails at once and sends this window back to choosing.
    OpenJoinSession(session, OnSessionStarted, OnInstantMatchConnectError);
}

void InstantMatchWindow::ShowNoServers()
{
    noServers_ = true;
    status_->SetText(TranslateText(kNoServersText));
    float width = 0.0f, height = 0.0f;
    status_->GetSize(&width, &height);
    // Longer translations widen the label beyond its initial 330.
    if (width > 330.0f)
        status_->SetSize(width, -999.0f);
    throbber_->Stop();
    throbber_->visible = 0;
}

InstantMatchWindow* CreateInstantMatchWindow(int32_t ssClientId)
{
    return new InstantMatchWindow(ssClientId);
}

InstantMatchWindow* ShowInstantMatchWindow(int32_t ssClientId, std::function<bool(PrimContainer*)> onClose)
{
    InstantMatchWindow* window = CreateInstantMatchWindow(ssClientId);
    const FloatPoint size = window->GetSizeVirtual();
    window->SetPosition(500.0f - size.x / 2.0f, 500.0f - size.y / 2.0f);
    window->closeHandler = std::move(onClose);
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, window);
    LogScreen(window->name);
    return window;
}

void OnInstantMatchConnectError(const std::string& message)
{
    CloseSessionWindow();
    // While the instant match window is open, a failure only means trying the next server, so the
    // message is not shown. Without it the player goes back to the multiplayer menu and sees the
    // error, if there is any text.
    if (InstantMatchWindow* window = OpenInstantMatchWindow()) {
        window->SetState(InstantMatchWindow::kChooseNext);
        return;
    }
    OpenMultiplayerMenu(0, 0);
    if (!message.empty())
        ShowMessageBox(TranslateText("Error"), message, {}, true);
}
