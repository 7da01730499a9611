#pragma once
// The application delegate base: the host calls it when the process has
// launched and when it leaves or returns to the foreground.
namespace stage {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace stage
