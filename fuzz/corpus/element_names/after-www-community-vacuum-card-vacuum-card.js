/*! vacuum-card — bundled build */
class VacuumCard extends HTMLElement {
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
customElements.define("vacuum-card", VacuumCard);
class VacuumCardEditor extends HTMLElement {}
customElements.define('vacuum-card-editor', VacuumCardEditor);
window.customCards = window.customCards || [];
window.customCards.push({ type: "vacuum-card", name: "VacuumCard", preview: true });
