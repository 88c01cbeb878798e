// Pop-ups, shown by launching the pop-up bridge application with a bundle that
// describes them. Stateless; any thread; no locks.
#ifndef VELT_LAUNCHHELPER_UI_MANAGER_H
#define VELT_LAUNCHHELPER_UI_MANAGER_H

#include "VELTExport.h"

#include <string>

// The pop-up bridge application: it shows the pop-ups and sends their replies.
extern const char VELT_POPUP_BRIDGE_APP_ID[];

class VELT_API CVELTUIManager {
public:
    CVELTUIManager() {}

    // popupName: "updatePopup", "loginPopup", "certificationPopup", "gamepadPopup",
    // "authenticationPopup" or "terminatePopup"; any other name sends "callerId" only.
    void showMessagePopup(std::string popupName, std::string appName);
    void showToastPopup();
    void exitMessagePopup();
};

#endif
