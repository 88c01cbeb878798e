// A program linked against an installed velt-app-fwk and the virtual TV: it
// brings up the TV (the built-in profile, or the profile file named on the
// command line) and asks the device mediator for the model, as the service
// host would for an application.
#include <VirtualTV.h>
#include <velt-app-fwk.h>

#include <iostream>

int main(int argc, char** argv)
{
    std::string error;
    const bool loaded = argc > 1 ? veltemu::LoadProfileFile(argv[1], &error)
                                 : veltemu::LoadProfile(Json::Value(Json::objectValue), &error);
    if (!loaded) {
        std::cerr << "consumer: " << error << "\n";
        return 1;
    }
    action act;
    act.nReserved = 0;
    act.strCaller = "org.example.consumer";
    act.jsonRequest["func"] = "getModelInfo";
    const Json::Value answer = CVELTDeviceMediator::GetInstance()->CallDeviceAPI(act);
    veltemu::Shutdown();

    std::cout << "model: " << answer["rsp"].asString() << "\n";
    return answer["rsp"].asString().empty() ? 1 : 0;
}
