"""Community store integration."""
from __future__ import annotations

DOMAIN = "hacs"


async def async_setup_entry(hass, entry):
    """Set up the store from a config entry."""
    hass.data.setdefault(DOMAIN, {})
    return True
