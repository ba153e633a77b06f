// The CONST table: category, id, symbol, name and the value as the decimal text
// that is read exactly. In an expression a constant is the character "c:<id>".

export interface ConstantEntry {
  id: string;
  symbol: string;
  name: string;
  value: string;
}

export interface ConstantCategory {
  name: string;
  entries: ConstantEntry[];
}

const entry = (id: string, symbol: string, name: string, value: string): ConstantEntry => ({ id, symbol, name, value });

export const CONSTANT_CATEGORIES: ConstantCategory[] = [
  {
    name: "Universal",
    entries: [
      entry("h", "h", "Planck constant", "6.62607015e-34"),
      entry("hbar", "ħ", "Reduced Planck constant", "1.054571817e-34"),
      entry("c0", "c₀", "Speed of light in vacuum", "299792458"),
      entry("eps0", "ε₀", "Electric constant", "8.8541878128e-12"),
      entry("mu0", "μ₀", "Magnetic constant", "1.25663706212e-6"),
      entry("Z0", "Z₀", "Impedance of vacuum", "376.730313668"),
      entry("G", "G", "Newtonian constant of gravitation", "6.6743e-11"),
      entry("lP", "lₚ", "Planck length", "1.616255e-35"),
      entry("tP", "tₚ", "Planck time", "5.391247e-44"),
    ],
  },
  {
    name: "Electromagnetic",
    entries: [
      entry("muN", "μN", "Nuclear magneton", "5.0507837461e-27"),
      entry("muB", "μB", "Bohr magneton", "9.2740100783e-24"),
      entry("qe", "e", "Elementary charge", "1.602176634e-19"),
      entry("Phi0", "Φ₀", "Magnetic flux quantum", "2.067833848e-15"),
      entry("G0", "G₀", "Conductance quantum", "7.748091729e-5"),
      entry("KJ", "K_J", "Josephson constant", "483597.8484e9"),
      entry("RK", "R_K", "von Klitzing constant", "25812.80745"),
    ],
  },
  {
    name: "Atomic & nuclear",
    entries: [
      entry("mp", "mₚ", "Proton mass", "1.67262192369e-27"),
      entry("mn", "mₙ", "Neutron mass", "1.67492749804e-27"),
      entry("me", "mₑ", "Electron mass", "9.1093837015e-31"),
      entry("mmu", "mμ", "Muon mass", "1.883531627e-28"),
      entry("a0", "a₀", "Bohr radius", "5.29177210903e-11"),
      entry("alpha", "α", "Fine-structure constant", "7.2973525693e-3"),
      entry("re", "rₑ", "Classical electron radius", "2.8179403262e-15"),
      entry("lamc", "λc", "Compton wavelength", "2.42631023867e-12"),
      entry("gp", "γₚ", "Proton gyromagnetic ratio", "2.6752218744e8"),
      entry("Rinf", "R∞", "Rydberg constant", "10973731.56816"),
      entry("mup", "μₚ", "Proton magnetic moment", "1.41060679736e-26"),
      entry("mue", "μₑ", "Electron magnetic moment", "-9.2847647043e-24"),
      entry("mun", "μₙ", "Neutron magnetic moment", "-9.6623651e-27"),
    ],
  },
  {
    name: "Physico-chemical",
    entries: [
      entry("u", "u", "Atomic mass constant", "1.6605390666e-27"),
      entry("F", "F", "Faraday constant", "96485.33212"),
      entry("NA", "N_A", "Avogadro constant", "6.02214076e23"),
      entry("kB", "k", "Boltzmann constant", "1.380649e-23"),
      entry("Vm", "V_m", "Molar volume of ideal gas (273.15 K, 101.325 kPa)", "22.41396954e-3"),
      entry("R", "R", "Molar gas constant", "8.314462618"),
      entry("C1", "C₁", "First radiation constant", "3.741771852e-16"),
      entry("C2", "C₂", "Second radiation constant", "1.438776877e-2"),
      entry("sigma", "σ", "Stefan–Boltzmann constant", "5.670374419e-8"),
    ],
  },
  {
    name: "Adopted values",
    entries: [
      entry("gn", "g", "Standard acceleration of gravity", "9.80665"),
      entry("atm", "atm", "Standard atmosphere (Pa)", "101325"),
      entry("t0", "t", "Celsius temperature (K)", "273.15"),
    ],
  },
];

const BY_ID = new Map(CONSTANT_CATEGORIES.flatMap((c) => c.entries.map((e) => [e.id, e] as const)));

export function constantById(id: string): ConstantEntry | undefined {
  return BY_ID.get(id);
}
