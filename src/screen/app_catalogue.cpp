#include "screen/app_catalogue.h"

#include "history/history_list.h"
#include "mining/mainscript.h"
#include "mining/miner_summary.h"
#include "mining/mining_progress.h"
#include "navigation/buttonscript.h"
#include "navigation/welcome_pager.h"
#include "shop/purchasescript.h"
#include "shop/rental_offer.h"
#include "widgets/back_closes.h"
#include "widgets/flag_shows.h"
#include "widgets/scroll.h"
#include "widgets/stored_entry.h"
#include "withdrawal/withdrawal_confirm.h"
#include "withdrawal/withdrawscript.h"

namespace screen {

const ComponentCatalogue& app_catalogue() {
  static const ComponentCatalogue catalogue{
      &app::Mainscript::component_class(),      &app::Purchasescript::component_class(),
      &app::RentalOffer::component_class(),     &app::Withdrawscript::component_class(),
      &app::Buttonscript::component_class(),    &widgets::Scroll::component_class(),
      &app::MinerSummary::component_class(),    &app::HistoryList::component_class(),
      &widgets::StoredEntry::component_class(), &widgets::BackCloses::component_class(),
      &app::MiningProgress::component_class(),  &app::WithdrawalConfirm::component_class(),
      &app::WelcomePager::component_class(),    &widgets::FlagShows::component_class(),
  };
  return catalogue;
}

}  // namespace screen
