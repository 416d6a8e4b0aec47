/*
 * Compares events attribute by attribute; one differing field, even one unrelated to the event
 * type, makes them unequal.
 */
#include "Ozo/OzoEvent.h"

namespace Ozo {

bool OzoEvent::operator==(OzoEvent const& o) const {
  return eventType_ == o.eventType_ && portType_ == o.portType_ && port_ == o.port_ &&
         tunnelId_ == o.tunnelId_ && linkStatus_ == o.linkStatus_ && faultType_ == o.faultType_ &&
         host_ == o.host_ && advert_ == o.advert_;
}

}  // namespace Ozo
