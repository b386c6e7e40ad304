// Stand-in advertising network B: one SDK, set up with its SDK key and the name of the scene object that
// receives its event messages, that keeps one rewarded video and one interstitial of the default placement
// loaded on request. It speaks in text messages, delivered on network B's report thread to the receiver
// registered under that name:
//   rewarded video   "LOADEDREWARDED" | "LOADREWARDEDFAILED"; shown: "DISPLAYEDREWARDED", "VIDEOBEGAN";
//   played
//                    to its end: "VIDEOSTOPPED" and the verdict of the network's check,
//                    "REWARDAPPROVEDINFO|1|coins" then "REWARDAPPROVED", or "REWARDREJECTED", or
//                    "REWARDTIMEOUT"; closed before its end: "VIDEOSTOPPED", "USERCLOSEDEARLY"; closed:
//                    "HIDDENREWARDED"
//   interstitial     "LOADEDINTER" | "LOADINTERFAILED"; "DISPLAYEDINTER"; "HIDDENINTER"
//   either, tapped   "CLICKED"
// The SDK key goes to the ad server in a request header and is never logged or traced. Any thread.
#pragma once

#include <functional>
#include <string>

namespace engine::networkb {

class Sdk {
  public:
    static void InitializeSdk();
    static void SetSdkKey(const std::string& key);
    // Messages go to the receiver registered under this scene object's name.
    static void SetEventReceiver(const std::string& objectName);
    // Each does nothing while its ad loads or waits to be shown.
    static void LoadRewardedVideo();
    static void PreloadInterstitial();
    static bool HasPreloadedInterstitial();
    static void ShowPreloadedInterstitial();
    static bool IsRewardedVideoPreloaded();
    static void ShowRewardedVideo();

    // Forgets the set-up and the ads (AdNetworks::Shutdown).
    static void Reset();
};

// While it lives, the scene object named `objectName` takes network B's messages through `onMessage` (on
// network B's report thread). Its destructor returns once no message is being handed to it.
class MessageReceiver {
  public:
    MessageReceiver(std::string objectName, std::function<void(const std::string& message)> onMessage);
    ~MessageReceiver();
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;

  private:
    const std::string name_;
};

}  // namespace engine::networkb
