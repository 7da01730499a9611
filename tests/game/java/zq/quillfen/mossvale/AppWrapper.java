package zq.quillfen.mossvale;

/**
 * A host class that lacks most of the game's methods, among them
 * isNetworkAvailable, for checking that the game treats a missing method as
 * an absent feature. Of the methods it has, two show that the VM works and
 * one throws, as a broken host might.
 */
public final class AppWrapper {
    private AppWrapper() {}

    public static boolean isLoggedInFacebook() {
        return true;
    }

    public static String getFacebookToken() {
        throw new IllegalStateException("no session");
    }

    public static String getFacebookAppId() {
        return "app-of-the-partial-host";
    }
}
