package zq.quillfen.mossvale;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;

/**
 * The desktop host's behaviour, read from the host settings file. Every key
 * is optional; a key with a value of the wrong kind is reported and keeps its
 * default, an unknown key is reported and ignored. Delays count frames.
 */
final class HostConfig {
    /** One entry of the desktop profile's friend list. */
    static final class Friend {
        final String id;
        final String name;
        final String picture;

        Friend(String id, String name, String picture) {
            this.id = id;
            this.name = name;
            this.picture = picture;
        }
    }

    boolean network = true;

    boolean facebookLoggedIn = false;
    boolean facebookLoginSucceeds = true;
    int facebookLoginFrames = 30;
    String facebookId = "100000000000001";
    String facebookName = "Desktop Player";
    String facebookEmail = "player@desktop.invalid";
    String facebookToken = "desktop-access-token";
    String facebookAppId = "000000000000000";
    int facebookPageFrames = 10;
    List<Friend> facebookFriends = new ArrayList<>();

    boolean storeSucceeds = true;
    int storeDelayFrames = 30;

    boolean videoAvailable = true;
    boolean videoWatched = true;
    int videoFrames = 180;

    boolean requestsAccept = true;
    int requestsFrames = 30;

    int closeGameFrame = 0;

    private String source = "";

    /** The settings of `file`; the defaults, with a log line, when it is missing or broken. */
    static HostConfig load(Path file) {
        HostConfig config = new HostConfig();
        config.source = file.toString();
        String text;
        try {
            text = new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
        } catch (NoSuchFileException e) {
            HostLog.info("no host settings at '" + file + "'; using the defaults");
            return config;
        } catch (IOException e) {
            HostLog.error("cannot read the host settings '" + file + "': " + e.getMessage() + "; using the defaults");
            return config;
        }
        Object root;
        try {
            root = HostJson.parse(text);
        } catch (HostJson.ParseError e) {
            HostLog.error("host settings '" + file + "' are not JSON (" + e.getMessage() + "); using the defaults");
            return config;
        }
        if (!(root instanceof Map)) {
            HostLog.error("host settings '" + file + "' must be one JSON object; using the defaults");
            return config;
        }
        config.read(asObject(root));
        return config;
    }

    private void read(Map<String, Object> root) {
        for (Map.Entry<String, Object> entry : root.entrySet()) {
            String key = entry.getKey();
            Object value = entry.getValue();
            switch (key) {
            case "network":
                network = bool(key, value, network);
                break;
            case "facebook":
                readFacebook(section(key, value));
                break;
            case "store":
                readStore(section(key, value));
                break;
            case "video":
                readVideo(section(key, value));
                break;
            case "requests":
                readRequests(section(key, value));
                break;
            case "close_game_frame":
                closeGameFrame = count(key, value, closeGameFrame);
                break;
            default:
                unknown(key);
            }
        }
    }

    private void readFacebook(Map<String, Object> facebook) {
        for (Map.Entry<String, Object> entry : facebook.entrySet()) {
            String key = "facebook." + entry.getKey();
            Object value = entry.getValue();
            switch (entry.getKey()) {
            case "logged_in":
                facebookLoggedIn = bool(key, value, facebookLoggedIn);
                break;
            case "login_succeeds":
                facebookLoginSucceeds = bool(key, value, facebookLoginSucceeds);
                break;
            case "login_frames":
                facebookLoginFrames = count(key, value, facebookLoginFrames);
                break;
            case "id":
                facebookId = string(key, value, facebookId);
                break;
            case "name":
                facebookName = string(key, value, facebookName);
                break;
            case "email":
                facebookEmail = string(key, value, facebookEmail);
                break;
            case "token":
                facebookToken = string(key, value, facebookToken);
                break;
            case "app_id":
                facebookAppId = string(key, value, facebookAppId);
                break;
            case "page_frames":
                facebookPageFrames = count(key, value, facebookPageFrames);
                break;
            case "friends":
                readFriends(key, value);
                break;
            default:
                unknown(key);
            }
        }
    }

    private void readFriends(String key, Object value) {
        if (!(value instanceof List)) {
            wrongKind(key, "a list of friends");
            return;
        }
        List<Friend> friends = new ArrayList<>();
        List<?> entries = (List<?>) value;
        for (int i = 0; i < entries.size(); ++i) {
            String at = key + "[" + i + "]";
            if (!(entries.get(i) instanceof Map)) {
                wrongKind(at, "an object with \"id\", \"name\" and \"picture\"");
                continue;
            }
            Map<String, Object> friend = asObject(entries.get(i));
            String id = null;
            String name = "";
            String picture = "";
            for (Map.Entry<String, Object> field : friend.entrySet()) {
                String fieldKey = at + "." + field.getKey();
                switch (field.getKey()) {
                case "id":
                    id = string(fieldKey, field.getValue(), null);
                    break;
                case "name":
                    name = string(fieldKey, field.getValue(), name);
                    break;
                case "picture":
                    picture = string(fieldKey, field.getValue(), picture);
                    break;
                default:
                    unknown(fieldKey);
                }
            }
            if (id == null || id.isEmpty()) {
                HostLog.warn("host settings '" + source + "': " + at + " has no \"id\"; left out");
                continue;
            }
            friends.add(new Friend(id, name, picture));
        }
        facebookFriends = friends;
    }

    private void readStore(Map<String, Object> store) {
        for (Map.Entry<String, Object> entry : store.entrySet()) {
            String key = "store." + entry.getKey();
            switch (entry.getKey()) {
            case "succeeds":
                storeSucceeds = bool(key, entry.getValue(), storeSucceeds);
                break;
            case "delay_frames":
                storeDelayFrames = count(key, entry.getValue(), storeDelayFrames);
                break;
            default:
                unknown(key);
            }
        }
    }

    private void readVideo(Map<String, Object> video) {
        for (Map.Entry<String, Object> entry : video.entrySet()) {
            String key = "video." + entry.getKey();
            switch (entry.getKey()) {
            case "available":
                videoAvailable = bool(key, entry.getValue(), videoAvailable);
                break;
            case "watched":
                videoWatched = bool(key, entry.getValue(), videoWatched);
                break;
            case "frames":
                videoFrames = count(key, entry.getValue(), videoFrames);
                break;
            default:
                unknown(key);
            }
        }
    }

    private void readRequests(Map<String, Object> requests) {
        for (Map.Entry<String, Object> entry : requests.entrySet()) {
            String key = "requests." + entry.getKey();
            switch (entry.getKey()) {
            case "accept":
                requestsAccept = bool(key, entry.getValue(), requestsAccept);
                break;
            case "frames":
                requestsFrames = count(key, entry.getValue(), requestsFrames);
                break;
            default:
                unknown(key);
            }
        }
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> asObject(Object value) {
        return (Map<String, Object>) value;
    }

    private Map<String, Object> section(String key, Object value) {
        if (value instanceof Map) return asObject(value);
        wrongKind(key, "an object");
        return Collections.emptyMap();
    }

    private boolean bool(String key, Object value, boolean fallback) {
        if (value instanceof Boolean) return (Boolean) value;
        wrongKind(key, "true or false");
        return fallback;
    }

    private String string(String key, Object value, String fallback) {
        if (value instanceof String) return (String) value;
        wrongKind(key, "a string");
        return fallback;
    }

    // A frame count: a whole number from 0 up.
    private int count(String key, Object value, int fallback) {
        if (value instanceof Long) {
            long number = (Long) value;
            if (number >= 0 && number <= Integer.MAX_VALUE) return (int) number;
        }
        wrongKind(key, "a whole number of frames from 0 up");
        return fallback;
    }

    private void wrongKind(String key, String wanted) {
        HostLog.warn("host settings '" + source + "': \"" + key + "\" should be " + wanted + "; keeping the default");
    }

    private void unknown(String key) {
        HostLog.warn("host settings '" + source + "': unknown key \"" + key + "\" ignored");
    }
}
