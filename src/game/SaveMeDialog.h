#pragma once
// The continue offer after the last life: pay gems or watch a video within a
// five-second countdown; left alone (or closed) the level is failed. The
// video is offered only for the first three offers of a level and only while
// the host has a video to play.
#include "game/BaseDialog.h"

class SaveMeDialog : public BaseDialog {
public:
    static constexpr int COUNTDOWN_SECONDS = 5;
    // Offers of one level after which no video is offered.
    static constexpr int MAX_VIDEO_OFFERS = 4;
    static constexpr const char* VIDEO_BUTTON = "btn_watchvideo.png";
    static constexpr const char* VIDEO_BUTTON_DISABLED = "btn_watchvideo_disable.png";

    static SaveMeDialog* create(int price);
    bool initWithPrice(int price);

    void setPay2GemCallBack(const CloseCallBack& callback) { _pay = callback; }
    void setWatchVideoCallBack(const CloseCallBack& callback) { _watchVideo = callback; }

    void showDialog(stage::Ref* sender) override;
    // The level shows the offer above the banner; the countdown runs the same.
    void showDialogWithAdBanner(stage::Ref* sender) override;
    void update(float dt) override;
    // Closed by its owner: the offer is over, the countdown with it.
    void onBeingCloseDialog() override;

    // What the buttons do; only the first of them counts.
    void onPay();
    void onWatchVideo();
    void onClose();

    int getPrice() const { return _price; }
    // Seconds still shown (5 .. 1), 0 once it ran out.
    int getCountdown() const { return _countdown; }
    bool getIsCountingDown() const { return _counting; }
    bool getIsVideoEnabled() const { return _videoEnabled; }
    stage::MenuItem* getBackItem() const override { return _closeItem; }

protected:
    SaveMeDialog() = default;

private:
    void startCountdown();
    void stopCountdown();

    int _price = 0;
    int _countdown = COUNTDOWN_SECONDS;
    float _accumulator = 0.f;
    bool _counting = false;
    bool _videoEnabled = false;
    // One answer per offer: pay, video or close, whichever comes first.
    bool _answered = false;
    CloseCallBack _pay;
    CloseCallBack _watchVideo;
    stage::MenuItem* _closeItem = nullptr;
    stage::Node* _digits[COUNTDOWN_SECONDS] = {};
};
