Manual de Gloam Manor.
Usa las flechas arriba y abajo para moverte por los menús, Intro para elegir y Escape para volver.
Pulsa Intro, Escape o espacio para saltar el logotipo.
Un solo juego te deja elegir una sala de la casa y después un juego de esa sala.
Jugar todos los juegos seguidos recorre todas las salas y juega una vez cada juego instalado.
El modo supervivencia recorre la casa hasta que pierdas un juego.
En los dos, pulsa Fin en cualquier momento para terminar la partida.
El menú de cada juego tiene jugar, aprender los sonidos para oír los sonidos del juego por su nombre, y volver.
Ajustes cambia los volúmenes, la voz, las opciones de los menús, el ajuste del ritmo, la letra grande, si el juego busca en línea juegos nuevos y el idioma; izquierda y derecha cambian el ajuste en el que estás.
En todo el juego, Re Pág y Av Pág cambian la música, F3 y F4 los sonidos del juego, F5 y F6 la velocidad de la voz, y F2 repite el último mensaje.
Control más y control menos agrandan y achican la letra grande, control 0 la apaga y la enciende, y control 9 cambia sus colores.
Los minijuegos van en la carpeta extras, junto al programa o en la carpeta desde la que lo inicias.
Los problemas se escriben en errors.log, en la carpeta desde la que inicias el juego.
