#include "update/messages.h"

#include "update/front_end.h"

namespace qr5820 {
namespace {

struct ResultText {
    ResultCode code;
    const char* text;
};

// Codes with a text of their own; all others give the connection text.
constexpr ResultText kResultTexts[] = {
    {ResultPortOpenFailed, kTextPortOpenFailed},
    {ResultWrongModel,     kTextWrongModel},
};

}  // namespace

std::string ResultMessageText(ResultCode code) {
    for (const auto& row : kResultTexts)
        if (row.code == code) return row.text;
    return kTextConnection;
}

int ShowResultMessage(FrontEnd& ui, ResultCode code) {
    ui.ShowMessageBox(ResultMessageText(code), kTitleError, BoxIcon::Error, BoxButtons::Ok);
    return 0;
}

}  // namespace qr5820
