package zq.quillfen.mossvale;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;

/**
 * The desktop edition of the game's Java host. The native game calls these
 * static methods by name and signature; the answers that take time on a
 * phone (Facebook login, friend pages, request dialogs, purchases, videos)
 * are queued and delivered through the native callbacks from {@link #tick},
 * which the launcher calls once a frame on the game thread. What the host
 * does is set by the host settings file (see {@link HostConfig}); every call
 * it receives and every answer it sends is recorded in host-calls.jsonl in
 * the data directory.
 */
public final class AppWrapper {
    static final String CALL_FILE_NAME = "host-calls.jsonl";

    private static HostConfig config = new HostConfig();
    private static final CallLog calls = new CallLog();
    private static final FrameQueue answers = new FrameQueue();
    private static Path assetRoot;
    private static long frame;
    private static boolean loggedIn;
    private static boolean loginPending;
    private static boolean videoPlaying;
    private static int requestCount;

    private AppWrapper() {}

    // ---- Desktop session, driven by the launcher ----

    /** Starts a session: reads the settings and opens a fresh call file. */
    public static void start(String configPath, String dataDir, String assets) {
        stop();
        config = configPath == null || configPath.isEmpty() ? new HostConfig() : HostConfig.load(Paths.get(configPath));
        HostLog.setSecret(config.facebookToken);
        assetRoot = assets == null || assets.isEmpty() ? null : Paths.get(assets).toAbsolutePath().normalize();
        frame = 0;
        loggedIn = config.facebookLoggedIn;
        loginPending = false;
        videoPlaying = false;
        requestCount = 0;
        if (dataDir != null && !dataDir.isEmpty()) calls.open(Paths.get(dataDir).resolve(CALL_FILE_NAME));
        HostLog.info("desktop host started: network " + (config.network ? "on" : "off") + ", Facebook profile '"
                     + config.facebookName + "' (" + config.facebookId + ") " + (loggedIn ? "logged in" : "logged out")
                     + ", " + config.facebookFriends.size() + " friends");
    }

    /** Ends the session: queued answers are dropped and the call file is closed. */
    public static void stop() {
        answers.clear();
        calls.close();
    }

    /** The launcher's frame: delivers every answer due by this frame. */
    public static void tick(long frameNumber) {
        frame = frameNumber;
        if (config.closeGameFrame > 0 && frameNumber == config.closeGameFrame) {
            calls.callback(frame, "closeGame");
            closeGame();
        }
        answers.runDue(frameNumber);
    }

    // ---- Facebook ----

    public static void loginFacebook() {
        calls.call(frame, "loginFacebook");
        if (loggedIn || loginPending) return;
        loginPending = true;
        final boolean succeeds = config.network && config.facebookLoginSucceeds;
        answers.add(frame + config.facebookLoginFrames, () -> {
            loginPending = false;
            loggedIn = succeeds;
            HostLog.info(succeeds ? "Facebook login of '" + config.facebookName + "' accepted"
                                  : "Facebook login refused");
        });
    }

    public static void logoutFacebook() {
        calls.call(frame, "logoutFacebook");
        loggedIn = false;
    }

    public static boolean isLoggedInFacebook() {
        calls.callWithResult(frame, "isLoggedInFacebook", loggedIn);
        return loggedIn;
    }

    public static String getFacebookToken() {
        String token = loggedIn ? config.facebookToken : "";
        calls.callWithResult(frame, "getFacebookToken", token);
        return token;
    }

    public static String getFacebookAppId() {
        calls.callWithResult(frame, "getFacebookAppId", config.facebookAppId);
        return config.facebookAppId;
    }

    /** Type 1 invites, 2 asks for lives, 3 sends lives; answered by the matching callback. */
    public static void sendRequestDialog(int type, String recipients, String title, String message) {
        calls.call(frame, "sendRequestDialog", type, recipients, title, message);
        if (type < 1 || type > 3) {
            HostLog.warn("request dialog of unknown type " + type + " ignored");
            return;
        }
        if (!config.network || !loggedIn) {
            HostLog.info("request dialog not shown: " + (config.network ? "no Facebook login" : "offline"));
            return;
        }
        if (!config.requestsAccept) {
            HostLog.info("request dialog closed without sending");
            return;
        }
        final String requestId = "desktop-request-" + (++requestCount);
        final String ids = recipients == null ? "" : recipients;
        answers.add(frame + config.requestsFrames, () -> {
            switch (type) {
            case 1:
                calls.callback(frame, "invitedFriend", requestId, ids);
                invitedFriend(requestId, ids);
                break;
            case 2:
                calls.callback(frame, "submitRequestFriend", requestId, ids);
                submitRequestFriend(requestId, ids);
                break;
            default:
                calls.callback(frame, "sendRequestGift", requestId, ids);
                sendRequestGift(requestId, ids);
                break;
            }
        });
    }

    /** One page of invitable friends; answered by getInvitableFriendResponse. */
    public static void jni_callGetAllFriends(String nextPageId, int pageSize) {
        calls.call(frame, "jni_callGetAllFriends", nextPageId, pageSize);
        final String page = config.network && loggedIn
                                ? FriendPages.page(config.facebookFriends, nextPageId, pageSize)
                                : null;
        if (page == null && config.network && loggedIn) HostLog.warn("friend page cursor '" + nextPageId + "' unknown");
        answers.add(frame + config.facebookPageFrames, () -> {
            boolean success = page != null;
            String json = success ? page : "";
            calls.callback(frame, "getInvitableFriendResponse", success, json);
            getInvitableFriendResponse(success, json);
        });
    }

    public static void shareGameLink() {
        calls.call(frame, "shareGameLink");
    }

    public static void publishStory() {
        calls.call(frame, "publishStory");
    }

    public static void shareScoreFacebook(String text) {
        calls.call(frame, "shareScoreFacebook", text);
    }

    // ---- Store ----

    /** Answered by responseIap after the store's delay. */
    public static void purchaseItem(String productId) {
        calls.call(frame, "purchaseItem", productId);
        final boolean success = config.network && config.storeSucceeds;
        final String id = productId == null ? "" : productId;
        answers.add(frame + config.storeDelayFrames, () -> {
            calls.callback(frame, "responseIap", success, id);
            responseIap(success, id);
        });
    }

    public static void updateIAPList() {
        calls.call(frame, "updateIAPList");
    }

    // ---- Advertisements ----

    public static boolean isAdAvailable() {
        boolean available = config.network && config.videoAvailable && !videoPlaying;
        calls.callWithResult(frame, "isAdAvailable", available);
        return available;
    }

    /** Plays for the video's frames, then reports it watched (unless it is set to be closed early). */
    public static void showVideoAd() {
        calls.call(frame, "showVideoAd");
        if (!config.network || !config.videoAvailable || videoPlaying) {
            HostLog.info("no video to show");
            return;
        }
        videoPlaying = true;
        answers.add(frame + config.videoFrames, () -> {
            videoPlaying = false;
            if (!config.videoWatched) {
                HostLog.info("video closed before its end");
                return;
            }
            calls.callback(frame, "onVideoWatched");
            onVideoWatched();
        });
    }

    public static void showAdmobBanner() {
        calls.call(frame, "showAdmobBanner");
    }

    public static void hideAdmobBanner() {
        calls.call(frame, "hideAdmobBanner");
    }

    public static void showAdInterstitial() {
        calls.call(frame, "showAdInterstitial");
    }

    /** The delay arrives in hundredths of a second. */
    public static void showInterstitialAdWithDelay(int delayHundredths) {
        calls.call(frame, "showInterstitialAdWithDelay", delayHundredths);
    }

    public static void showHouseAds() {
        calls.call(frame, "showHouseAds");
    }

    public static void showOfferWall() {
        calls.call(frame, "showOfferWall");
    }

    public static void showMoreGames() {
        calls.call(frame, "showMoreGames");
    }

    // ---- Reminders ----

    public static void remindPlayGame(int seconds) {
        calls.call(frame, "remindPlayGame", seconds);
    }

    public static void remindPlayGame() {
        calls.call(frame, "remindPlayGame");
    }

    public static void cancelRemindPlayGame() {
        calls.call(frame, "cancelRemindPlayGame");
    }

    // ---- Device ----

    public static void openURL(String url) {
        calls.call(frame, "openURL", url);
    }

    public static boolean isNetworkAvailable() {
        calls.callWithResult(frame, "isNetworkAvailable", config.network);
        return config.network;
    }

    /** Recorded, and drawn over the game by the launcher for a moment. */
    public static void showToast(String text) {
        calls.call(frame, "showToast", text);
        if (text == null) return;
        try {
            nativeShowToast(text);
        } catch (UnsatisfiedLinkError e) {
            HostLog.info("toast: " + text);
        }
    }

    /**
     * Copies `from`, a path inside the packaged asset tree, to the file `to`.
     * Paths that leave the tree are refused. The copy goes to a side file
     * first, so a failed copy never leaves a half-written destination.
     */
    public static boolean copyFile(String from, String to) {
        boolean copied = copy(from, to);
        calls.callWithResult(frame, "copyFile", copied, from, to);
        return copied;
    }

    private static boolean copy(String from, String to) {
        if (from == null || to == null || from.isEmpty() || to.isEmpty()) {
            HostLog.warn("copyFile needs both a source and a destination");
            return false;
        }
        if (assetRoot == null) {
            HostLog.warn("copyFile '" + from + "': there is no packaged asset tree");
            return false;
        }
        Path source;
        try {
            Path relative = Paths.get(from);
            if (relative.isAbsolute()) {
                HostLog.warn("copyFile refuses '" + from + "': not a path inside the asset tree");
                return false;
            }
            source = assetRoot.resolve(relative).normalize();
        } catch (RuntimeException e) {
            HostLog.warn("copyFile refuses '" + from + "': " + e.getMessage());
            return false;
        }
        if (!source.startsWith(assetRoot) || source.equals(assetRoot)) {
            HostLog.warn("copyFile refuses '" + from + "': it leaves the asset tree");
            return false;
        }
        if (!Files.isRegularFile(source)) {
            HostLog.warn("copyFile: no packaged file '" + from + "'");
            return false;
        }
        Path target = Paths.get(to).toAbsolutePath().normalize();
        Path side = target.resolveSibling(target.getFileName() + ".part");
        try {
            Path parent = target.getParent();
            if (parent != null) Files.createDirectories(parent);
            Files.copy(source, side, StandardCopyOption.REPLACE_EXISTING);
            Files.move(side, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            return true;
        } catch (IOException | RuntimeException e) {
            HostLog.error("copyFile '" + from + "' to '" + to + "' failed: " + e);
            try {
                Files.deleteIfExists(side);
            } catch (IOException ignored) {
                // Nothing more can be done about a side file that will not go.
            }
            return false;
        }
    }

    // ---- Analytics ----

    public static void analyticsSendEvent(String category, String action, String label, int value) {
        calls.call(frame, "analyticsSendEvent", category, action, label, value);
    }

    // ---- Answers to the game (exported by the native game) ----

    private static native void submitRequestFriend(String requestId, String recipients);

    private static native void sendRequestGift(String requestId, String fromFriends);

    private static native void invitedFriend(String requestId, String friends);

    private static native void responseIap(boolean success, String productId);

    private static native void getInvitableFriendResponse(boolean success, String json);

    private static native void onVideoWatched();

    private static native void closeGame();

    // ---- Services of the desktop launcher ----

    static native void nativeLog(int level, String line);

    private static native void nativeShowToast(String text);
}
