/*! solar-flow-card — bundled build */
class SolarFlowCard extends HTMLElement {
  setConfig(config) {
    if (!config) throw new Error("invalid configuration");
    this._config = config;
  }
  set hass(hass) {
    this._hass = hass;
    this.render();
  }
  render() {
    this.innerHTML = `<ha-card header="${this._config.title || ""}"></ha-card>`;
  }
  getCardSize() {
    return 3;
  }
}
customElements.define("solar-flow-card", SolarFlowCard);
window.customCards = window.customCards || [];
window.customCards.push({ type: "solar-flow-card", name: "SolarFlowCard", preview: true });
