#pragma once
// The network-activity indicator: a small spinner in the status-bar strip at
// the top of the app's window while some work goes over the network.

namespace kit {

class NetworkActivityIndicator {
public:
    static void setVisible(bool visible);
    static bool isVisible();
};

} // namespace kit
