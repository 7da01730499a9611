package zq.quillfen.mossvale;

import java.util.List;

/**
 * Pages of the desktop profile's friends in the form of a Facebook friend
 * page: {"data": [{"id", "name", "picture": {"data": {"url"}}}], "paging":
 * {"cursors": {"before", "after"}, "next"}}. "next" is present only while
 * friends remain after the page; an empty list gives {"data": []}. Cursors
 * are opaque to the game: "" asks for the first page, and each page's
 * "after" asks for the one that follows.
 */
final class FriendPages {
    private static final String CURSOR_PREFIX = "desktop-after-";
    // The page size Facebook uses when none is asked for.
    static final int DEFAULT_PAGE_SIZE = 25;

    private FriendPages() {}

    /** The page at `cursor`, or null when the cursor is not one of ours. */
    static String page(List<HostConfig.Friend> friends, String cursor, int pageSize) {
        int start = startOf(cursor, friends.size());
        if (start < 0) return null;
        int size = pageSize > 0 ? pageSize : DEFAULT_PAGE_SIZE;
        int end = (int) Math.min((long) start + size, friends.size());
        StringBuilder json = new StringBuilder(64 + 96 * (end - start));
        json.append("{\"data\": [");
        for (int i = start; i < end; ++i) {
            HostConfig.Friend friend = friends.get(i);
            if (i > start) json.append(", ");
            json.append("{\"id\": ").append(HostJson.quote(friend.id))
                .append(", \"name\": ").append(HostJson.quote(friend.name))
                .append(", \"picture\": {\"data\": {\"url\": ").append(HostJson.quote(friend.picture))
                .append("}}}");
        }
        json.append(']');
        if (end > start) {
            json.append(", \"paging\": {\"cursors\": {\"before\": ").append(HostJson.quote(CURSOR_PREFIX + start))
                .append(", \"after\": ").append(HostJson.quote(CURSOR_PREFIX + end)).append('}');
            if (end < friends.size()) {
                json.append(", \"next\": ").append(HostJson.quote(
                    "desktop://friends?limit=" + size + "&after=" + CURSOR_PREFIX + end));
            }
            json.append('}');
        }
        json.append('}');
        return json.toString();
    }

    private static int startOf(String cursor, int count) {
        if (cursor == null || cursor.isEmpty()) return 0;
        if (!cursor.startsWith(CURSOR_PREFIX)) return -1;
        try {
            int start = Integer.parseInt(cursor.substring(CURSOR_PREFIX.length()));
            return start >= 0 && start <= count ? start : -1;
        } catch (NumberFormatException e) {
            return -1;
        }
    }
}
