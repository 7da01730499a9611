package zq.quillfen.mossvale;

import java.util.ArrayList;
import java.util.List;

/**
 * Answers waiting for their frame. The launcher's tick runs them on the game
 * thread, in the order they are due (and, on the same frame, the order they
 * were queued); an answer queued while others run waits for the next tick,
 * so the game never sees a callback inside its own call.
 */
final class FrameQueue {
    private static final class Entry {
        final long due;
        final Runnable action;

        Entry(long due, Runnable action) {
            this.due = due;
            this.action = action;
        }
    }

    private final List<Entry> entries = new ArrayList<>();

    void add(long dueFrame, Runnable action) {
        // Kept sorted by due frame; equal frames keep their queueing order.
        int at = entries.size();
        while (at > 0 && entries.get(at - 1).due > dueFrame) --at;
        entries.add(at, new Entry(dueFrame, action));
    }

    void runDue(long frame) {
        List<Entry> due = new ArrayList<>();
        while (!entries.isEmpty() && entries.get(0).due <= frame) due.add(entries.remove(0));
        for (Entry entry : due) {
            // One failing answer must not swallow the others of the frame.
            try {
                entry.action.run();
            } catch (RuntimeException e) {
                HostLog.error("a queued answer failed: " + e);
            }
        }
    }

    void clear() {
        entries.clear();
    }

    int size() {
        return entries.size();
    }
}
