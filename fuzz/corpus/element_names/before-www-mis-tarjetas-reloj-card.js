class RelojCard extends HTMLElement {
  set hass(hass) {
    this.textContent = new Date().toLocaleTimeString("es-ES");
  }
  setConfig() {}
}
customElements.define("reloj-card", RelojCard);
